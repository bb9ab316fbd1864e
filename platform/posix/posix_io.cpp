/*
 * Carries out writes, syncs and attribute changes on descriptors that the caller opened and still
 * has to close. Failures become a SystemError built from errno, except in takeOverAttributes,
 * which returns false and leaves errno for the caller to read.
 */
#include "platform/posix/posix_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zavi::posix {

// The programs run in the C locale, whose words are English and ASCII.
SystemError systemError(int code) {
    return SystemError{code, std::strerror(code)};
}

SystemError lastSystemError() {
    return systemError(errno);
}

bool namesAFile(std::string_view path) {
    // An embedded NUL would cut the path short at the system call: "a\0b" would reach the file
    // "a".
    return !path.empty() && path.find('\0') == std::string_view::npos;
}

SystemStatus writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return lastSystemError();
        }
        // A write that takes nothing and says nothing: the disk took no more.
        if (put == 0) {
            return systemError(ENOSPC);
        }
        // A write may take only part: of 10 bytes with 4 taken, the next round offers the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return SystemStatus();
}

SystemStatus syncRetrying(int fd) {
    int synced;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    return synced == 0 ? SystemStatus() : SystemStatus(lastSystemError());
}

FileAttributes attributesOf(const struct stat& info) {
    return FileAttributes{static_cast<std::uint32_t>(info.st_mode & 07777),
                          static_cast<std::uint32_t>(info.st_uid),
                          static_cast<std::uint32_t>(info.st_gid)};
}

bool takeOverAttributes(int fd, const FileAttributes& like) {
    const auto owner = static_cast<uid_t>(like.owner);
    const auto group = static_cast<gid_t>(like.group);
    // Changing the owner usually needs privilege, so a refusal falls back to the group alone; -1
    // leaves the owner as it is.
    if (::fchown(fd, owner, group) != 0) {
        (void)!::fchown(fd, static_cast<uid_t>(-1), group);
    }
    // The mode comes last because a change of owner can clear the set-user-ID and set-group-ID
    // bits.
    return ::fchmod(fd, static_cast<mode_t>(like.mode & 07777)) == 0;
}

mode_t usualNewFileMode() {
    // umask can be read only by setting it, hence the second call to restore it. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace zavi::posix
