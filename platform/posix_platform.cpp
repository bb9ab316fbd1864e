#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace zavi {

namespace {

constexpr std::size_t kReadBufferSize = 4096;
constexpr std::size_t kWriteBufferSize = 65536;

// ---- Path resolution ---------------------------------------------------------

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that matches `name`: the exact name when it
// exists, else the first (in byte order) that matches ignoring letter case,
// else `name` itself.
std::string matchEntry(const std::string& directory, const std::string& name) {
    std::string joined = directory == "/" ? "/" + name : directory + "/" + name;
    if (exists(joined)) {
        return name;
    }
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return name;
    }
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (sameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    ::closedir(dir);
    return best.empty() ? name : best;
}

// ---- Files -------------------------------------------------------------------

int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

class PosixInputFile : public InputFile {
  public:
    explicit PosixInputFile(int fd) : fd_(fd), buffer_(kReadBufferSize) {}
    ~PosixInputFile() override { ::close(fd_); }

    std::size_t read(void* destination, std::size_t size) override {
        auto* out = static_cast<char*>(destination);
        std::size_t delivered = 0;
        while (delivered < size) {
            if (next_ == filled_ && !refill()) {
                break;
            }
            std::size_t take = std::min(size - delivered, filled_ - next_);
            std::memcpy(out + delivered, buffer_.data() + next_, take);
            next_ += take;
            delivered += take;
        }
        return delivered;
    }

    bool seek(std::uint32_t offset) override {
        // A position inside the bytes already buffered needs no system call.
        if (offset >= bufferStart_ && offset - bufferStart_ <= filled_) {
            next_ = offset - bufferStart_;
            return true;
        }
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
            return false;
        }
        bufferStart_ = offset;
        next_ = filled_ = 0;
        return true;
    }

  private:
    bool refill() {
        bufferStart_ += filled_;
        next_ = filled_ = 0;
        ssize_t got;
        do {
            got = ::read(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            return false;
        }
        filled_ = static_cast<std::size_t>(got);
        return true;
    }

    int fd_;
    std::vector<char> buffer_;
    std::uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
};

class PosixOutputFile : public OutputFile {
  public:
    explicit PosixOutputFile(int fd) : fd_(fd) { buffer_.reserve(kWriteBufferSize); }
    ~PosixOutputFile() override { close(); }

    bool write(std::string_view bytes) override {
        if (failed_ || fd_ < 0) {
            return false;
        }
        buffer_.append(bytes);
        return buffer_.size() < kWriteBufferSize || flush();
    }

    bool flush() override {
        if (failed_ || fd_ < 0) {
            return false;
        }
        std::size_t done = 0;
        while (done < buffer_.size()) {
            ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                failed_ = true;
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        buffer_.clear();
        return !failed_;
    }

    bool close() override {
        if (fd_ < 0) {
            return !failed_;
        }
        flush();
        if (::close(fd_) != 0 && errno != EINTR) {
            failed_ = true;
        }
        fd_ = -1;
        return !failed_;
    }

  private:
    int fd_;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace

PosixPlatform::PosixPlatform() = default;

std::string PosixPlatform::hostPath(std::string_view dosPath) {
    // The system would take a path only up to a NUL byte, which would put the
    // file somewhere else than the path says; such a path names nothing.
    if (dosPath.find('\0') != std::string_view::npos) {
        return std::string();
    }
    std::string path = cp437ToUtf8(dosPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    // A drive letter stands for the root of the file system.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        path.erase(0, 2);
        if (path.empty() || path[0] != '/') {
            path.insert(0, "/");
        }
    }
    if (path.empty() || path[0] != '/') {
        path = currentDirectory() + "/" + path;
    }
    // The common case costs one look-up: the path exists exactly as given.
    if (exists(path)) {
        return path;
    }
    std::string resolved = "/";
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        std::string name = component == ".." ? component : matchEntry(resolved, component);
        resolved += resolved == "/" ? name : "/" + name;
    }
    return resolved;
}

std::unique_ptr<InputFile> PosixPlatform::openRead(std::string_view path, LockCheck lock) {
    int fd = openRetrying(hostPath(path), O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    if (lock == LockCheck::kFailIfWriteLocked) {
        struct flock query {};
        query.l_type = F_RDLCK;
        query.l_whence = SEEK_SET;
        query.l_start = 0;
        query.l_len = 0;
        if (::fcntl(fd, F_GETLK, &query) != 0 || query.l_type != F_UNLCK) {
            ::close(fd);
            return nullptr;
        }
    }
    return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<OutputFile> PosixPlatform::create(std::string_view path) {
    int fd = openRetrying(hostPath(path), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return fd < 0 ? nullptr : std::make_unique<PosixOutputFile>(fd);
}

std::unique_ptr<OutputFile> PosixPlatform::openAppend(std::string_view path) {
    int fd = openRetrying(hostPath(path), O_WRONLY | O_CREAT | O_APPEND, 0666);
    return fd < 0 ? nullptr : std::make_unique<PosixOutputFile>(fd);
}

bool PosixPlatform::remove(std::string_view path) {
    return ::unlink(hostPath(path).c_str()) == 0;
}

bool PosixPlatform::rename(std::string_view from, std::string_view to) {
    return ::rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

bool PosixPlatform::isExecutableFile(std::string_view path) {
    std::string host = hostPath(path);
    struct stat info {};
    return ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(host.c_str(), X_OK) == 0;
}

std::string PosixPlatform::currentDirectory() {
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return ".";
    }
    std::string directory = utf8ToCp437(buffer.data());
    if (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

std::string PosixPlatform::programPath() {
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    return utf8ToCp437(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

std::optional<std::string> PosixPlatform::environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void PosixPlatform::tone(int hertz, int milliseconds) {
    // The Linux console drives the PC speaker through KIOCSOUND when it lets
    // us; a terminal emulator only has its bell.
    constexpr long kTimerClock = 1193180;
    bool speaker = hertz > 0 && stdoutIsTerminal() &&
                   ::ioctl(STDOUT_FILENO, KIOCSOUND, kTimerClock / hertz) == 0;
    if (!speaker && stdoutIsTerminal()) {
        writeStdout("\a");
    }
    sleepMilliseconds(milliseconds);
    if (speaker) {
        ::ioctl(STDOUT_FILENO, KIOCSOUND, 0);
    }
}

void PosixPlatform::sleepMilliseconds(int milliseconds) {
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

LocalTime PosixPlatform::localTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

}  // namespace zavi
