// The file calls of the POSIX platform.
//
// A path without a symbolic link goes to the system in one open that refuses
// any link on the way; one with a link is walked part by part under the link
// rule (posix_links.h), for reading and for writing. Every open uses O_NONBLOCK and
// O_NOCTTY, so that a FIFO or a terminal in place of a file never makes an
// open wait. Reads are positional (pread) and retried when a signal
// interrupts them, and once after an I/O error; writes are buffered, and
// reach the disk itself only through sync (fsync).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/buffered_files.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_links.h"
#include "platform/posix/posix_platform.h"

namespace zavi {

namespace {

constexpr std::size_t kWriteBufferSize = 65536;

constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

using posix::namesAFile;

int openRetrying(std::string_view path, int flags, mode_t mode = 0) {
    if (!namesAFile(path)) {
        errno = ENOENT;
        return -1;
    }
    const std::string terminated(path);
    int fd;
    do {
        fd = ::open(terminated.c_str(), flags | kOpenFlags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// pread, retried when interrupted and once after an I/O error.
SystemResult<std::size_t> readRetrying(int fd, void* buffer, std::size_t size,
                                       std::uint64_t offset) {
    bool retriedIoError = false;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EIO && !retriedIoError) {
            retriedIoError = true;
            continue;
        }
        return posix::lastSystemError();
    }
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

class PosixInputFile final : public FirstBlockInputFile {
  public:
    explicit PosixInputFile(int fd) : fd_(fd) {}
    ~PosixInputFile() override { ::close(fd_); }

    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        return readRetrying(fd_, buffer, size, offset);
    }

  private:
    int fd_;
};

class PosixOutputFile final : public BufferedOutputFile {
  public:
    explicit PosixOutputFile(int fd) : BufferedOutputFile(kWriteBufferSize), fd_(fd) {}
    ~PosixOutputFile() override { static_cast<void>(close()); }

  private:
    SystemStatus writeToSystem(std::string_view bytes) override {
        return posix::writeAll(fd_, bytes);
    }
    SystemStatus syncToDisk() override { return posix::syncRetrying(fd_); }
    // An interrupted close has closed the descriptor all the same.
    SystemStatus closeFile() override {
        if (::close(fd_) != 0 && errno != EINTR) {
            return posix::lastSystemError();
        }
        return SystemStatus();
    }
    SystemError closedFileError() const override { return posix::systemError(EBADF); }

    int fd_;
};

bool writeLockedByAnother(int fd) {
    struct flock query {};
    query.l_type = F_RDLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;
    return ::fcntl(fd, F_GETLK, &query) != 0 || query.l_type != F_UNLCK;
}

}  // namespace

posix::LinkRule PosixPlatform::linkRule() {
    if (!hardLinksProtected_) {
        hardLinksProtected_ = posix::systemLinkRule().hardLinksProtected;
    }
    return posix::LinkRule{*hardLinksProtected_};
}

// Only regular files are read. Telling costs no system call for the usual
// small file: its first block is read at once, and a pread on a FIFO, socket,
// terminal or directory fails, while on a device it gives nothing (/dev/null)
// or a whole block (/dev/zero). Only such results, which a small regular file
// would not give, are confirmed with fstat. A path with a link on the way is
// walked by the rule, and what the open reached is judged once more.
Opened<InputFile> PosixPlatform::openRead(std::string_view path, LockCheck lock) {
    const posix::LinkRule rule = linkRule();
    std::optional<int> quick = posix::openWithoutLinks(path, O_RDONLY | kOpenFlags, 0, rule);
    if (quick && *quick < 0) {
        return posix::lastSystemError();
    }
    int fd;
    if (quick) {
        fd = *quick;
    } else {
        const posix::Walk walk =
            posix::walkPath(path, posix::LastLink::kFollow, posix::Access::kRead, rule);
        if (!walk.place) {
            return posix::walkError(walk);
        }
        do {
            fd = ::openat(walk.place->directory.get(), walk.place->name.c_str(),
                          O_RDONLY | O_NOFOLLOW | kOpenFlags);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return posix::lastSystemError();
        }
        struct stat opened {};
        std::optional<Refusal> refusal;
        if (::fstat(fd, &opened) != 0 ||
            (refusal = posix::judgedPlace(*walk.place, &opened, posix::Access::kRead, rule))) {
            const SystemError error = refusal ? refusalError(*refusal) : posix::lastSystemError();
            ::close(fd);
            return error;
        }
    }
    if (lock == LockCheck::kFailIfWriteLocked && writeLockedByAnother(fd)) {
        ::close(fd);
        return platformError(kLockedByAnotherProgram);
    }
    auto block = std::make_unique_for_overwrite<char[]>(kFirstBlockSize);
    const SystemResult<std::size_t> got = readRetrying(fd, block.get(), kFirstBlockSize, 0);
    const bool unusual = !got || *got == 0 || *got == kFirstBlockSize;
    if (unusual && !isRegularFile(fd)) {
        ::close(fd);
        return platformError(kNotARegularFile);
    }
    auto file = std::make_unique<PosixInputFile>(fd);
    if (got) {
        file->holdFirstBlock(FirstBlock(std::move(block), *got));
    }
    return file;
}

// The rule of platform.h on links and on what is not a regular file: a path
// without a link is opened at once, one with a link is walked and every
// link on the way judged; a name that holds anything but a regular file is
// refused before it is opened, and what the open reached is checked again,
// since the name may have changed in between (a link or a FIFO put there is
// then refused, and nothing was written). The file is emptied only once it
// is known to be a regular file.
Opened<OutputFile> PosixPlatform::openWrite(std::string_view path, WriteMode mode,
                                            IfMissing ifMissing) {
    int flags = O_WRONLY | O_NOFOLLOW | kOpenFlags | (mode == WriteMode::kAppend ? O_APPEND : 0);
    if (ifMissing == IfMissing::kCreate) {
        flags |= O_CREAT;
    }
    const posix::LinkRule rule = linkRule();
    std::optional<int> fd = posix::openWithoutLinks(path, flags, 0666, rule);
    std::optional<posix::Place> place;
    if (!fd) {
        SystemResult<posix::Place> found = posix::regularFilePlace(path, rule);
        if (!found) {
            return found.error();
        }
        place = std::move(*found);
        do {
            fd = ::openat(place->directory.get(), place->name.c_str(), flags, 0666);
        } while (*fd < 0 && errno == EINTR);
    }
    if (*fd < 0) {
        return posix::lastSystemError();
    }
    posix::Descriptor file(*fd);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return platformError(kNotARegularFile);
    }
    if (place) {
        if (const std::optional<Refusal> refusal =
                posix::judgedPlace(*place, &opened, posix::Access::kWrite, rule)) {
            return refusalError(*refusal);
        }
    }
    if (mode == WriteMode::kTruncate) {
        int truncated;
        do {
            truncated = ::ftruncate(file.get(), 0);
        } while (truncated != 0 && errno == EINTR);
        if (truncated != 0) {
            return posix::lastSystemError();
        }
    }
    return std::make_unique<PosixOutputFile>(file.release());
}

Opened<OutputFile> PosixPlatform::createNewFile(std::string_view path,
                                                const std::optional<FileAttributes>& like) {
    const posix::Walk walk =
        posix::walkPath(path, posix::LastLink::kKeep, posix::Access::kWrite, linkRule());
    if (!walk.place) {
        return posix::walkError(walk);
    }
    const posix::Place& place = *walk.place;
    // Owner-only until the attributes are taken over; the usual mode (what
    // the umask leaves of 0666) for a file that replaces none.
    int fd;
    do {
        fd = ::openat(place.directory.get(), place.name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, like ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return posix::lastSystemError();
    }
    if (like && !posix::takeOverAttributes(fd, *like)) {
        const SystemError error = posix::lastSystemError();
        ::close(fd);
        ::unlinkat(place.directory.get(), place.name.c_str(), 0);
        return error;
    }
    return std::make_unique<PosixOutputFile>(fd);
}

WriteTarget PosixPlatform::writeTarget(std::string_view path) {
    const posix::Walk walk =
        posix::walkPath(path, posix::LastLink::kFollow, posix::Access::kWrite, linkRule());
    WriteTarget target;
    if (walk.refusal) {
        target.refusal = walk.refusal;
        return target;
    }
    if (!walk.place) {
        return target;
    }
    const posix::Place& place = *walk.place;
    target.refusal = posix::refusalOfPlace(place);
    std::string where = posix::pathOf(place);
    if (!where.empty() && where.front() == '/') {
        target.path = std::move(where);
    }
    return target;
}

std::optional<FileAttributes> PosixPlatform::fileAttributes(std::string_view path) {
    struct stat info {};
    if (!namesAFile(path) || ::stat(std::string(path).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return posix::attributesOf(info);
}

SystemStatus PosixPlatform::syncDirectory(std::string_view path) {
    const int fd = openRetrying(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return posix::lastSystemError();
    }
    // Some file systems cannot sync a directory and say so with EINVAL:
    // what they write, they write in order anyway or not at all.
    SystemStatus synced = posix::syncRetrying(fd);
    if (!synced && synced.error().code == EINVAL) {
        synced = SystemStatus();
    }
    ::close(fd);
    return synced;
}

std::optional<std::string> PosixPlatform::readLink(std::string_view path) {
    if (!namesAFile(path)) {
        return std::string();
    }
    const std::string terminated(path);
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(terminated.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT || errno == ENOTDIR) {
                return std::string();  // no link, or nothing there
            }
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);  // it may have been cut: read it again, whole
    }
}

std::optional<std::string> PosixPlatform::canonicalPath(std::string_view path) {
    if (!namesAFile(path)) {
        return std::nullopt;
    }
    char* resolved = ::realpath(std::string(path).c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string canonical(resolved);
    std::free(resolved);
    return canonical;
}

SystemStatus PosixPlatform::remove(std::string_view path) {
    const posix::Walk walk =
        posix::walkPath(path, posix::LastLink::kKeep, posix::Access::kWrite, linkRule());
    if (!walk.place) {
        return posix::walkError(walk);
    }
    if (::unlinkat(walk.place->directory.get(), walk.place->name.c_str(), 0) != 0) {
        return posix::lastSystemError();
    }
    return SystemStatus();
}

SystemStatus PosixPlatform::rename(std::string_view from, std::string_view to) {
    const posix::LinkRule rule = linkRule();
    const posix::Walk source =
        posix::walkPath(from, posix::LastLink::kKeep, posix::Access::kWrite, rule);
    if (!source.place) {
        return posix::walkError(source);
    }
    const posix::Walk target =
        posix::walkPath(to, posix::LastLink::kKeep, posix::Access::kWrite, rule);
    if (!target.place) {
        return posix::walkError(target);
    }
    if (::renameat(source.place->directory.get(), source.place->name.c_str(),
                   target.place->directory.get(), target.place->name.c_str()) != 0) {
        return posix::lastSystemError();
    }
    return SystemStatus();
}

bool PosixPlatform::pathExists(std::string_view path) {
    struct stat info {};
    return namesAFile(path) && ::lstat(std::string(path).c_str(), &info) == 0;
}

bool PosixPlatform::isExecutableFile(std::string_view path) {
    if (!namesAFile(path)) {
        return false;
    }
    const std::string terminated(path);
    struct stat info {};
    return ::stat(terminated.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(terminated.c_str(), X_OK) == 0;
}

// A listing that a signal interrupts is started again rather than given up.
std::optional<std::vector<std::string>> PosixPlatform::listDirectory(std::string_view path) {
    if (!namesAFile(path)) {
        return std::nullopt;
    }
    const std::string terminated(path);
    for (;;) {
        DIR* dir = ::opendir(terminated.c_str());
        if (dir == nullptr) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error == 0) {
            return names;
        }
        if (error != EINTR) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> PosixPlatform::currentDirectory() {
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr || buffer[0] != '/') {
        return std::nullopt;
    }
    std::string directory(buffer.data());
    if (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

}  // namespace zavi
