// Whole-file replacement on POSIX systems.
//
// A file that a web server or another program may read at any moment is
// never written in place: the new bytes go to a temporary file in the same
// directory (so that the rename stays within one file system), are synced to
// the disk, and the temporary file is renamed over the old one, which is
// atomic. The directory is synced last, so that the new name outlasts a
// crash too.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix_io.h"
#include "platform/posix_platform.h"

namespace zavi {

bool PosixPlatform::replaceFile(std::string_view path, std::string_view bytes) {
    if (!posix::namesAFile(path)) {
        return false;
    }
    std::string target(path);
    struct stat info {};
    std::optional<FileAttributes> replaced;
    if (::lstat(target.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            std::optional<std::string> real = canonicalPath(target);
            if (!real || ::stat(real->c_str(), &info) != 0) {
                return false;
            }
            target = *real;
        }
        // Only a regular file is replaced: a directory or a device under the
        // name is not the sort of file this writes.
        if (!S_ISREG(info.st_mode)) {
            return false;
        }
        replaced = posix::attributesOf(info);
    }

    const std::size_t slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary =
        (slash == std::string::npos ? std::string() : directory) + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The new file takes what the replaced one had, or the usual mode of a
    // new file when it replaces none (mkostemp made it owner-only).
    const bool attributed = replaced ? posix::takeOverAttributes(fd, *replaced)
                                     : ::fchmod(fd, posix::usualNewFileMode()) == 0;
    const bool written = attributed && posix::writeAll(fd, bytes) && posix::syncRetrying(fd);
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The file is in place; syncing its directory entry is what makes the
    // rename outlast a crash, and a file system that cannot do that leaves
    // the replacement done all the same.
    syncDirectory(directory);
    return true;
}

}  // namespace zavi
