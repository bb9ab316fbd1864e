#include "support/fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/text.h"
#include "platform/host_path.h"
#include "platform/posix_platform.h"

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

Platform& posixPlatform() {
    static PosixPlatform platform;
    return platform;
}

// An input file whose reads of one byte fail.
class FailingByteFile final : public InputFile {
  public:
    FailingByteFile(std::unique_ptr<InputFile> inner, std::uint64_t failingByte, SystemError error)
        : inner_(std::move(inner)), failingByte_(failingByte), error_(std::move(error)) {}

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        if (failingByte_ >= offset && failingByte_ < offset + size) {
            return error_;
        }
        return inner_->readAt(offset, buffer, size);
    }
    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        if (failingByte_ >= offset && failingByte_ < offset + size) {
            return error_;
        }
        return inner_->readCurrentAt(offset, buffer, size);
    }

  private:
    std::unique_ptr<InputFile> inner_;
    std::uint64_t failingByte_;
    SystemError error_;
};

// An output file that runs out of disk space after `space` bytes.
class FullDiskFile final : public OutputFile {
  public:
    FullDiskFile(std::unique_ptr<OutputFile> inner, std::size_t space)
        : inner_(std::move(inner)), space_(space) {}

    SystemStatus write(std::string_view bytes) override {
        if (failed_) {
            return full();
        }
        if (bytes.size() > space_) {
            static_cast<void>(inner_->write(bytes.substr(0, space_)));
            space_ = 0;
            failed_ = true;
            return full();
        }
        space_ -= bytes.size();
        return inner_->write(bytes);
    }
    SystemStatus flush() override { return failedOr(inner_->flush()); }
    SystemStatus sync() override { return failedOr(inner_->sync()); }
    SystemStatus close() override { return failedOr(inner_->close()); }

  private:
    static SystemStatus full() { return SystemError{ENOSPC, std::strerror(ENOSPC)}; }
    SystemStatus failedOr(SystemStatus inner) const { return failed_ ? full() : inner; }

    std::unique_ptr<OutputFile> inner_;
    std::size_t space_;
    bool failed_ = false;
};

// An input file whose reads, and its end, are file operations of the double.
class CountedInputFile final : public InputFile {
  public:
    CountedInputFile(std::unique_ptr<InputFile> inner, FakePlatform& platform, std::string path)
        : inner_(std::move(inner)), platform_(platform), path_(std::move(path)) {}
    ~CountedInputFile() override { platform_.fileOperation(FileOperationKind::kClose, path_); }

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        if (platform_.fileOperation(FileOperationKind::kRead, path_)) {
            return platform_.faultError();
        }
        return inner_->readAt(offset, buffer, size);
    }
    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        if (platform_.fileOperation(FileOperationKind::kRead, path_)) {
            return platform_.faultError();
        }
        return inner_->readCurrentAt(offset, buffer, size);
    }

  private:
    std::unique_ptr<InputFile> inner_;
    FakePlatform& platform_;
    std::string path_;
};

// An output file whose calls are file operations of the double. A failed one
// stays failed, as the platform's files do.
class CountedOutputFile final : public OutputFile {
  public:
    CountedOutputFile(std::unique_ptr<OutputFile> inner, FakePlatform& platform, std::string path)
        : inner_(std::move(inner)), platform_(platform), path_(std::move(path)) {}
    ~CountedOutputFile() override { close(); }

    SystemStatus write(std::string_view bytes) override {
        return pass(FileOperationKind::kWrite, [&] { return inner_->write(bytes); });
    }
    SystemStatus flush() override {
        return pass(FileOperationKind::kFlush, [&] { return inner_->flush(); });
    }
    SystemStatus sync() override {
        return pass(FileOperationKind::kSync, [&] { return inner_->sync(); });
    }
    SystemStatus close() override {
        if (closed_) {
            return outcome();
        }
        closed_ = true;
        const bool faulted = platform_.fileOperation(FileOperationKind::kClose, path_);
        const SystemStatus closed = inner_->close();
        if (!failure_ && faulted) {
            failure_ = platform_.faultError();
        }
        if (!failure_ && !closed) {
            failure_ = closed.error();
        }
        return outcome();
    }

  private:
    SystemStatus outcome() const { return failure_ ? SystemStatus(*failure_) : SystemStatus(); }

    template <typename Call>
    SystemStatus pass(FileOperationKind kind, Call call) {
        if (closed_) {
            return SystemError{EBADF, std::strerror(EBADF)};
        }
        if (platform_.fileOperation(kind, path_) && !failure_) {
            failure_ = platform_.faultError();
        }
        if (failure_) {
            return outcome();
        }
        if (const SystemStatus done = call(); !done) {
            failure_ = done.error();
        }
        return outcome();
    }

    std::unique_ptr<OutputFile> inner_;
    FakePlatform& platform_;
    std::string path_;
    bool closed_ = false;
    std::optional<SystemError> failure_;
};

}  // namespace

std::string describe(const FileOperation& operation) {
    static constexpr const char* kNames[] = {
        "open",   "open for writing", "read", "write", "flush", "close",
        "rename", "remove",           "stat", "list",  "sync",  "replace"};
    return std::string(kNames[static_cast<int>(operation.kind)]) + " " + operation.path;
}

FakePlatform::FakePlatform() : PlatformWrapper(posixPlatform()) {
    program = path("bin/ZAVI.EXE");
}

std::string FakePlatform::path(std::string_view relative) const {
    return (root() / relative).string();
}

void FakePlatform::writeFile(std::string_view relative, std::string_view bytes) const {
    writeFileBytes(root() / relative, bytes);
}

std::optional<std::string> FakePlatform::readFile(std::string_view relative) const {
    return readFileBytes(root() / relative);
}

bool FakePlatform::exists(std::string_view relative) const {
    return std::filesystem::exists(root() / relative);
}

SystemError FakePlatform::faultError() const {
    return SystemError{faultErrno, std::strerror(faultErrno)};
}

bool FakePlatform::fileOperation(FileOperationKind kind, std::string_view path) {
    fileOperations.push_back(FileOperation{kind, std::string(path)});
    if (fileOperations.size() != failingOperation) {
        return false;
    }
    if (faultEffect == FaultEffect::kExit) {
        ::_exit(kKilledExitCode);
    }
    return true;
}

std::string FakePlatform::onDisk(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return std::string(path);
    }
    return joinHostPath(*currentDirectory(), path);
}

Opened<InputFile> FakePlatform::openRead(std::string_view path, LockCheck lock) {
    if (fileOperation(FileOperationKind::kOpenRead, path)) {
        return faultError();
    }
    if (auto fault = findFault(failOpens, path); fault != failOpens.end() && fault->second > 0) {
        --fault->second;
        return faultError();
    }
    if (auto held = findFault(lockedUntil, path); lock == LockCheck::kFailIfWriteLocked &&
                                                  held != lockedUntil.end() &&
                                                  virtualMilliseconds < held->second) {
        return platformError(kLockedByAnotherProgram);
    }
    Opened<InputFile> file = PlatformWrapper::openRead(onDisk(path), lock);
    if (!file) {
        return file;
    }
    opened.push_back(faultName(path));
    std::unique_ptr<InputFile> inner = std::move(file);
    if (auto failing = findFault(failReadsOfByte, path); failing != failReadsOfByte.end()) {
        inner = std::make_unique<FailingByteFile>(std::move(inner), failing->second, faultError());
    }
    return std::make_unique<CountedInputFile>(std::move(inner), *this, std::string(path));
}

Opened<OutputFile> FakePlatform::openWrite(std::string_view path, WriteMode mode,
                                           IfMissing ifMissing) {
    if (fileOperation(FileOperationKind::kOpenWrite, path)) {
        return faultError();
    }
    if (listed(mode == WriteMode::kAppend ? failAppends : failCreates, path)) {
        return faultError();
    }
    return counted(PlatformWrapper::openWrite(onDisk(path), mode, ifMissing), path);
}

Opened<OutputFile> FakePlatform::createNewFile(std::string_view path,
                                               const std::optional<FileAttributes>& like) {
    if (fileOperation(FileOperationKind::kOpenWrite, path) || listed(failCreates, path)) {
        return faultError();
    }
    return counted(PlatformWrapper::createNewFile(onDisk(path), like), path);
}

Opened<OutputFile> FakePlatform::counted(Opened<OutputFile> file, std::string_view path) {
    if (!file) {
        return file;
    }
    std::unique_ptr<OutputFile> inner = std::move(file);
    if (auto space = findFault(diskSpace, path); space != diskSpace.end()) {
        inner = std::make_unique<FullDiskFile>(std::move(inner), space->second);
    }
    return std::make_unique<CountedOutputFile>(std::move(inner), *this, std::string(path));
}

SystemStatus FakePlatform::replaceFile(std::string_view path, std::string_view bytes) {
    if (fileOperation(FileOperationKind::kReplace, path) || listed(failCreates, path)) {
        return faultError();
    }
    return PlatformWrapper::replaceFile(onDisk(path), bytes);
}

WriteTarget FakePlatform::writeTarget(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return WriteTarget{};
    }
    return PlatformWrapper::writeTarget(onDisk(path));
}

std::optional<FileAttributes> FakePlatform::fileAttributes(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return std::nullopt;
    }
    return PlatformWrapper::fileAttributes(onDisk(path));
}

SystemStatus FakePlatform::syncDirectory(std::string_view path) {
    if (fileOperation(FileOperationKind::kSync, path)) {
        return faultError();
    }
    return PlatformWrapper::syncDirectory(onDisk(path));
}

std::optional<std::string> FakePlatform::readLink(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return std::nullopt;
    }
    return PlatformWrapper::readLink(onDisk(path));
}

std::optional<std::string> FakePlatform::canonicalPath(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return std::nullopt;
    }
    return PlatformWrapper::canonicalPath(onDisk(path));
}

SystemStatus FakePlatform::remove(std::string_view path) {
    if (fileOperation(FileOperationKind::kRemove, path)) {
        return faultError();
    }
    return PlatformWrapper::remove(onDisk(path));
}

SystemStatus FakePlatform::rename(std::string_view from, std::string_view to) {
    if (fileOperation(FileOperationKind::kRename, from) || listed(failRenames, to)) {
        return faultError();
    }
    return PlatformWrapper::rename(onDisk(from), onDisk(to));
}

bool FakePlatform::pathExists(std::string_view path) {
    return !fileOperation(FileOperationKind::kStat, path) &&
           PlatformWrapper::pathExists(onDisk(path));
}

bool FakePlatform::isExecutableFile(std::string_view path) {
    return !fileOperation(FileOperationKind::kStat, path) &&
           PlatformWrapper::isExecutableFile(onDisk(path));
}

std::optional<std::vector<std::string>> FakePlatform::listDirectory(std::string_view path) {
    if (fileOperation(FileOperationKind::kList, path)) {
        return std::nullopt;
    }
    return PlatformWrapper::listDirectory(onDisk(path));
}

std::optional<std::string> FakePlatform::currentDirectory() {
    return workingDirectory.empty() ? root().string() : workingDirectory;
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

// The real lock and the real signal-time removal, on the double's files.
void FakePlatform::setRemovedOnSignal(std::string_view path) {
    PlatformWrapper::setRemovedOnSignal(path.empty() ? std::string() : onDisk(path));
}

Platform::DirectoryLock FakePlatform::lockDirectory(std::string_view path) {
    return PlatformWrapper::lockDirectory(onDisk(path));
}

std::unique_ptr<DirectoryWatch> FakePlatform::watchDirectories(
    const std::vector<std::string>& directories) {
    std::vector<std::string> onDisks;
    for (const std::string& directory : directories) {
        onDisks.push_back(onDisk(directory));
    }
    return PlatformWrapper::watchDirectories(onDisks);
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
