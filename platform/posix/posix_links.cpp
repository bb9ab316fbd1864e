#include "platform/posix/posix_links.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <fstream>
#include <vector>

#include "platform/host_path.h"
#include "platform/posix/posix_io.h"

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

// Root's links and this process's own are followed anywhere; another
// user's are noted, to be judged where the walk ends.
bool isForeign(const struct stat& link) {
    return link.st_uid != ::geteuid() && link.st_uid != 0;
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

LinkRule systemLinkRule() {
    std::ifstream setting("/proc/sys/fs/protected_hardlinks");
    int value = 0;
    LinkRule rule;
    rule.hardLinksProtected = static_cast<bool>(setting >> value) && value == 1;
    return rule;
}

std::optional<int> openWithoutLinks(std::string_view path, int flags, mode_t mode,
                                    const LinkRule& rule) {
    if (!namesAFile(path)) {
        errno = ENOENT;
        return -1;
    }
    const std::string terminated(path);
    if ((flags & O_ACCMODE) != O_RDONLY) {
        struct stat info {};
        if (::fstatat(AT_FDCWD, terminated.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(info.st_mode)) {
                return std::nullopt;
            }
        } else if (errno != ENOENT) {
            return std::nullopt;
        }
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
        // Another name of the file may have been made anywhere, by anybody:
        // the walk judges it in its directory.
        struct stat opened {};
        if (!rule.hardLinksProtected && (::fstat(static_cast<int>(fd), &opened) != 0 ||
                                         (S_ISREG(opened.st_mode) && opened.st_nlink > 1))) {
            ::close(static_cast<int>(fd));
            return std::nullopt;
        }
        return static_cast<int>(fd);
    }
    // ELOOP: a link on the way; the others: no openat2 here (an old kernel,
    // a sandbox that forbids it).
    if (errno == ELOOP || errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG) {
        return std::nullopt;
    }
    return -1;
}

std::optional<Refusal> judgedPlace(const Place& place, const struct stat* file, Access access,
                                   const LinkRule& rule) {
    const bool hasFile = file != nullptr && !S_ISLNK(file->st_mode);
    const bool severalNames =
        !rule.hardLinksProtected && hasFile && S_ISREG(file->st_mode) && file->st_nlink > 1;
    if (place.foreignLinks.empty() && !severalNames) {
        return std::nullopt;
    }
    // A directory that cannot be told belongs to nobody the rule trusts.
    struct stat holder {};
    if (::fstat(place.directory.get(), &holder) != 0) {
        holder.st_uid = static_cast<uid_t>(-1);
        holder.st_mode = S_IWOTH;
    }
    // What the links lead to: the file, or the directory a new name lands
    // in (or that a rename or removal changes).
    const struct stat& reached = hasFile ? *file : holder;
    const bool everybodyReads = (reached.st_mode & S_IROTH) != 0;
    for (const ForeignLink& link : place.foreignLinks) {
        // Its owner could do it without the link: read what everybody may,
        // use a file of its own, or, in a directory of its own, replace the
        // file (as its only name) or make one.
        const bool allowed = reached.st_uid == link.owner ||
                             (access == Access::kRead && everybodyReads) ||
                             (access == Access::kWrite && hasFile && holder.st_uid == link.owner &&
                              file->st_nlink == 1);
        if (!allowed) {
            return Refusal{Refusal::Reason::kForeignLink, link.path, link.owner, reached.st_uid};
        }
    }
    if (severalNames) {
        // The other name may be anybody's who may write the directory: only
        // where nobody but its owner may, that owner made it, and only
        // root's, this process's user's and the file owner's own are taken.
        const bool ownerAlone = (holder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        const bool trusted = ownerAlone && (holder.st_uid == 0 || holder.st_uid == ::geteuid() ||
                                            holder.st_uid == file->st_uid);
        if (!trusted && !(access == Access::kRead && everybodyReads)) {
            return Refusal{Refusal::Reason::kForeignLink, pathOf(place),
                           ownerAlone ? std::optional<std::uint32_t>(holder.st_uid) : std::nullopt,
                           file->st_uid};
        }
    }
    return std::nullopt;
}

Walk walkPath(std::string_view path, LastLink last, Access access, const LinkRule& rule) {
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
    std::vector<ForeignLink> foreignLinks;
    int links = 0;
    // The place where the walk ends, judged: by what stands there, or, for
    // a name that is free or that a rename or removal takes as it stands,
    // by the directory.
    auto placed = [&](std::string name, std::optional<struct stat> existing) {
        Place place{std::move(directory), std::move(name), walked, existing,
                    std::move(foreignLinks)};
        const struct stat* judged =
            existing && last == LastLink::kFollow ? &*place.existing : nullptr;
        walk.refusal = judgedPlace(place, judged, access, rule);
        if (!walk.refusal) {
            walk.place = std::move(place);
        }
        return std::move(walk);
    };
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
                return placed(std::move(name), std::nullopt);
            }
            return walk;
        }
        if (::fstat(entry.get(), &info) != 0) {
            return walk;
        }
        if (S_ISLNK(info.st_mode) && (!isLast || last == LastLink::kFollow)) {
            if (isForeign(info)) {
                foreignLinks.push_back(
                    ForeignLink{info.st_uid, pathIn(directory.get(), walked, name)});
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
            return placed(std::move(name), info);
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

SystemError walkError(const Walk& walk) {
    return walk.refusal ? refusalError(*walk.refusal) : lastSystemError();
}

std::string pathOf(const Place& place) {
    return pathIn(place.directory.get(), place.walked, place.name);
}

std::optional<Refusal> refusalOfPlace(const Place& place) {
    if (place.existing && !S_ISREG(place.existing->st_mode) && !S_ISLNK(place.existing->st_mode)) {
        return Refusal{Refusal::Reason::kNotRegularFile, pathOf(place), std::nullopt, 0};
    }
    return std::nullopt;
}

SystemResult<Place> regularFilePlace(std::string_view path, const LinkRule& rule) {
    Walk walk = walkPath(path, LastLink::kFollow, Access::kWrite, rule);
    if (!walk.place) {
        return walkError(walk);
    }
    if (const std::optional<Refusal> refusal = refusalOfPlace(*walk.place)) {
        return refusalError(*refusal);
    }
    return std::move(*walk.place);
}

Descriptor openPlaceDirectory(const Place& place) {
    int fd;
    do {
        fd = ::openat(place.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return Descriptor(fd);
}

}  // namespace zavi::posix
