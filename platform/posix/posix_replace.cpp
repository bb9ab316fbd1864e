// Whole-file replacement on POSIX systems.
//
// A file that a web server or another program may read at any moment is
// never written in place: the new bytes go to a temporary file in the same
// directory (so that the rename stays within one file system), are synced to
// the disk, and the temporary file is renamed over the old one, which is
// atomic. The directory is synced last, so that the new name outlasts a
// crash too. The way to the file is walked by the link rule (posix_links.h),
// and the temporary file is made, renamed and removed in the directory the
// walk reached, never by its whole path again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_links.h"
#include "platform/posix/posix_platform.h"

namespace zavi {

namespace {

// Tries this many names for the temporary file before it gives up: another
// program that guessed them all would have to make that many files first.
constexpr int kTemporaryNameAttempts = 100;

// A new file beside `place`, readable by its owner only, under a name of its
// own ("." + the name + "." + six random letters and digits), written to
// `name`.
posix::Descriptor makeTemporary(const posix::Place& place, std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = "." + place.name + ".";
        for (int i = 0; i < 6; ++i) {
            name += kLetters[pick(random)];
        }
        int fd;
        do {
            fd = ::openat(place.directory.get(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            return posix::Descriptor(fd);
        }
    }
    return posix::Descriptor();
}

}  // namespace

SystemStatus PosixPlatform::replaceFile(std::string_view path, std::string_view bytes) {
    // Only a regular file is replaced: a directory or a device under the
    // name is not the sort of file this writes.
    const SystemResult<posix::Place> found = posix::regularFilePlace(path, linkRule());
    if (!found) {
        return found.error();
    }
    const posix::Place& place = *found;
    std::optional<FileAttributes> replaced;
    if (place.existing) {
        replaced = posix::attributesOf(*place.existing);
    }

    std::string temporary;
    posix::Descriptor file = makeTemporary(place, temporary);
    if (!file) {
        return posix::lastSystemError();
    }
    // The new file takes what the replaced one had, or the usual mode of a
    // new file when it replaces none. The first step that fails says why.
    SystemStatus written;
    if (replaced ? !posix::takeOverAttributes(file.get(), *replaced)
                 : ::fchmod(file.get(), posix::usualNewFileMode()) != 0) {
        written = posix::lastSystemError();
    }
    if (written) {
        written = posix::writeAll(file.get(), bytes);
    }
    if (written) {
        written = posix::syncRetrying(file.get());
    }
    if (::close(file.release()) != 0 && errno != EINTR && written) {
        written = posix::lastSystemError();
    }
    const int directory = place.directory.get();
    if (written && ::renameat(directory, temporary.c_str(), directory, place.name.c_str()) != 0) {
        written = posix::lastSystemError();
    }
    if (!written) {
        ::unlinkat(directory, temporary.c_str(), 0);
        return written;
    }
    // The file is in place; syncing its directory entry is what makes the
    // rename outlast a crash, and a file system that cannot do that leaves
    // the replacement done all the same.
    if (const posix::Descriptor synced = posix::openPlaceDirectory(place)) {
        static_cast<void>(posix::syncRetrying(synced.get()));
    }
    return SystemStatus();
}

}  // namespace zavi
