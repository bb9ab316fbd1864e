#include "platform/posix_links.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/host_path.h"
#include "platform/posix_io.h"

namespace zavi::posix {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Descriptor::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
}

namespace {

// As the system itself gives up after this many links in one path.
constexpr int kMostLinks = 40;

std::deque<std::string> partsOf(std::string_view path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The entry `name` of `directory` itself, a link not followed, open for
// lookups and for telling what it is.
Descriptor lookUp(int directory, const char* name) {
    int fd;
    do {
        fd = ::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return Descriptor(fd);
}

// The rule: root's links and this process's own are followed anywhere;
// another user's only in a directory of that user that nobody else may
// write, where that user could put any file under the name anyway. (The
// kernel's protected_symlinks reasoning, applied to every directory rather
// than only to sticky ones.) Group and other write bits count as "somebody
// else" even when the group holds that user alone; with an access control
// list the group bits are its mask, so a named user's write counts too.
bool mayFollow(int directory, const struct stat& link) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0) {
        return true;
    }
    struct stat holder {};
    return ::fstat(directory, &holder) == 0 && holder.st_uid == link.st_uid &&
           (holder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// What the link open at `link` holds; nothing when it cannot be read.
std::optional<std::string> linkText(int link) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);  // it may have been cut: read it again, whole
    }
}

// The path of `name` in `directory`, with the directory as the system names
// it now (absolute, free of links); the path as it was walked where the
// system cannot tell (no /proc).
std::string pathIn(int directory, const std::string& walked, const std::string& name) {
    std::vector<char> buffer(4096);
    const std::string link = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || buffer[0] != '/' || static_cast<std::size_t>(length) >= buffer.size()) {
        return joinHostPath(walked, name);
    }
    const std::string real(buffer.data(), static_cast<std::size_t>(length));
    return name == "." ? real : joinHostPath(real, name);
}

}  // namespace

std::optional<int> openWithoutLinks(std::string_view path, int flags, mode_t mode) {
    if (!namesAFile(path)) {
        errno = ENOENT;
        return -1;
    }
    const std::string terminated(path);
    struct stat info {};
    if (::fstatat(AT_FDCWD, terminated.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
    } else if (errno != ENOENT) {
        return std::nullopt;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, AT_FDCWD, terminated.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        return static_cast<int>(fd);
    }
    // ELOOP: a link on the way; the others: no openat2 here (an old kernel,
    // a sandbox that forbids it).
    if (errno == ELOOP || errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG) {
        return std::nullopt;
    }
    return -1;
}

Walk walkForWriting(std::string_view path, LastLink last) {
    Walk walk;
    if (!namesAFile(path)) {
        errno = ENOENT;
        return walk;
    }
    const bool absolute = path.front() == '/';
    Descriptor directory = lookUp(AT_FDCWD, absolute ? "/" : ".");
    std::string walked = absolute ? "/" : "";
    std::deque<std::string> rest = partsOf(path);
    if (rest.empty()) {
        rest.emplace_back(".");
    }
    int links = 0;
    while (directory) {
        std::string name = std::move(rest.front());
        rest.pop_front();
        const bool isLast = rest.empty();
        if (name == "." && !isLast) {
            continue;
        }
        Descriptor entry = lookUp(directory.get(), name.c_str());
        struct stat info {};
        if (!entry) {
            if (isLast && errno == ENOENT) {
                walk.place = WritePlace{std::move(directory), name, walked, {}};
            }
            return walk;
        }
        if (::fstat(entry.get(), &info) != 0) {
            return walk;
        }
        if (S_ISLNK(info.st_mode) && (!isLast || last == LastLink::kFollow)) {
            if (!mayFollow(directory.get(), info)) {
                walk.refusal = WriteRefusal{WriteRefusal::Reason::kForeignLink,
                                            pathIn(directory.get(), walked, name)};
                return walk;
            }
            const std::optional<std::string> target = linkText(entry.get());
            if (!target) {
                return walk;
            }
            if (++links > kMostLinks || target->empty()) {
                errno = target->empty() ? ENOENT : ELOOP;
                return walk;
            }
            if (target->front() == '/') {
                directory = lookUp(AT_FDCWD, "/");
                walked = "/";
            }
            std::deque<std::string> targetParts = partsOf(*target);
            if (targetParts.empty()) {
                targetParts.emplace_back(".");  // a link to "/"
            }
            rest.insert(rest.begin(), targetParts.begin(), targetParts.end());
            continue;
        }
        if (isLast) {
            walk.place = WritePlace{std::move(directory), name, walked, info};
            return walk;
        }
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return walk;
        }
        directory = std::move(entry);
        walked = joinHostPath(walked, name);
    }
    return walk;
}

SystemError refusalError(const WriteRefusal& refusal) {
    return platformError(refusal.reason == WriteRefusal::Reason::kForeignLink ? kForeignLink
                                                                              : kNotARegularFile);
}

SystemError walkError(const Walk& walk) {
    return walk.refusal ? refusalError(*walk.refusal) : lastSystemError();
}

std::string pathOf(const WritePlace& place) {
    return pathIn(place.directory.get(), place.walked, place.name);
}

std::optional<WriteRefusal> refusalOfPlace(const WritePlace& place) {
    if (place.existing && !S_ISREG(place.existing->st_mode) && !S_ISLNK(place.existing->st_mode)) {
        return WriteRefusal{WriteRefusal::Reason::kNotRegularFile, pathOf(place)};
    }
    return std::nullopt;
}

SystemResult<WritePlace> regularFilePlace(std::string_view path) {
    Walk walk = walkForWriting(path, LastLink::kFollow);
    if (!walk.place) {
        return walkError(walk);
    }
    if (const std::optional<WriteRefusal> refusal = refusalOfPlace(*walk.place)) {
        return refusalError(*refusal);
    }
    return std::move(*walk.place);
}

Descriptor openPlaceDirectory(const WritePlace& place) {
    int fd;
    do {
        fd = ::openat(place.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return Descriptor(fd);
}

}  // namespace zavi::posix
