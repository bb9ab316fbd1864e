#include "support/fake_platform.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/text.h"

namespace zavi::testing {

namespace {

// The file name of a path, upper-cased, for matching faults.
std::string faultName(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/");
    return upperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

template <typename Map>
auto findFault(Map& faults, std::string_view path) {
    std::string name = faultName(path);
    return std::find_if(faults.begin(), faults.end(),
                        [&](const auto& entry) { return upperCase(entry.first) == name; });
}

bool listed(const std::vector<std::string>& names, std::string_view path) {
    std::string name = faultName(path);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& entry) { return upperCase(entry) == name; });
}

// An output file that runs out of disk space after `space` bytes.
class FullDiskFile : public OutputFile {
  public:
    FullDiskFile(std::unique_ptr<OutputFile> inner, std::size_t space)
        : inner_(std::move(inner)), space_(space) {}

    bool write(std::string_view bytes) override {
        if (failed_) {
            return false;
        }
        if (bytes.size() > space_) {
            inner_->write(bytes.substr(0, space_));
            space_ = 0;
            failed_ = true;
            return false;
        }
        space_ -= bytes.size();
        return inner_->write(bytes);
    }
    bool flush() override { return inner_->flush() && !failed_; }
    bool close() override { return inner_->close() && !failed_; }

  private:
    std::unique_ptr<OutputFile> inner_;
    std::size_t space_;
    bool failed_ = false;
};

}  // namespace

FakePlatform::FakePlatform() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zavi-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    }
    root_ = pattern;
    program = path("bin/ZAVI.EXE");
}

FakePlatform::~FakePlatform() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string FakePlatform::path(std::string_view relative) const {
    return (root_ / relative).string();
}

void FakePlatform::writeFile(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path target = root_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> FakePlatform::readFile(std::string_view relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FakePlatform::exists(std::string_view relative) const {
    return std::filesystem::exists(root_ / relative);
}

std::unique_ptr<InputFile> FakePlatform::openRead(std::string_view path, LockCheck lock) {
    if (auto fault = findFault(failOpens, path); fault != failOpens.end() && fault->second > 0) {
        --fault->second;
        return nullptr;
    }
    if (auto held = findFault(lockedUntil, path); lock == LockCheck::kFailIfWriteLocked &&
                                                  held != lockedUntil.end() &&
                                                  virtualMilliseconds < held->second) {
        return nullptr;
    }
    auto file = PosixPlatform::openRead(path, lock);
    if (file) {
        opened.push_back(faultName(path));
    }
    return file;
}

std::unique_ptr<OutputFile> FakePlatform::create(std::string_view path) {
    if (listed(failCreates, path)) {
        return nullptr;
    }
    auto file = PosixPlatform::create(path);
    if (auto space = findFault(diskSpace, path); file && space != diskSpace.end()) {
        return std::make_unique<FullDiskFile>(std::move(file), space->second);
    }
    return file;
}

std::unique_ptr<OutputFile> FakePlatform::openAppend(std::string_view path) {
    if (listed(failAppends, path)) {
        return nullptr;
    }
    auto file = PosixPlatform::openAppend(path);
    if (auto space = findFault(diskSpace, path); file && space != diskSpace.end()) {
        return std::make_unique<FullDiskFile>(std::move(file), space->second);
    }
    return file;
}

std::string FakePlatform::currentDirectory() {
    return workingDirectory.empty() ? root_.string() : workingDirectory;
}

std::optional<std::string> FakePlatform::environment(std::string_view name) {
    auto found = env.find(std::string(name));
    return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
}

int FakePlatform::readByte() {
    if (nextKey_ >= keys.size()) {
        return -1;
    }
    return static_cast<unsigned char>(keys[nextKey_++]);
}

int FakePlatform::readByteWithin(int milliseconds) {
    if (lateKeys.erase(nextKey_) > 0) {
        virtualMilliseconds += milliseconds;
        return kNoByteYet;
    }
    return readByte();
}

void FakePlatform::tone(int hertz, int milliseconds) {
    tones.push_back({hertz, milliseconds});
    virtualMilliseconds += milliseconds;
}

void FakePlatform::sleepMilliseconds(int milliseconds) {
    sleeps.push_back(milliseconds);
    virtualMilliseconds += milliseconds;
}

}  // namespace zavi::testing
