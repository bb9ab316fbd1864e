/*
 * Sets up files, directories and links that belong to chosen users, and a mount namespace in which
 * the hard link setting reads as 0. The helpers create first and change the owner afterwards,
 * throwing when that fails. UnprotectedHardLinks instead keeps the reason for a failure in why_,
 * and its destructor returns to the namespace it came from.
 */
#include "support/other_user.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/test_files.h"

namespace zavi::testing {

namespace fs = std::filesystem;

bool runningAsRoot() {
    return ::geteuid() == 0;
}

void makeLinkOf(uid_t owner, gid_t group, const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
    // lchown changes the link itself; chown would follow it to the target.
    if (::lchown(link.c_str(), owner, group) != 0) {
        throw std::runtime_error("cannot give the link " + link.string() + " another owner");
    }
}

void makeDirectoryOf(uid_t owner, gid_t group, mode_t mode, const fs::path& directory) {
    fs::create_directories(directory);
    // The mode comes last because chown can clear set-user-ID and set-group-ID bits; chmod also
    // ignores the umask.
    if (::chown(directory.c_str(), owner, group) != 0 || ::chmod(directory.c_str(), mode) != 0) {
        throw std::runtime_error("cannot give the directory " + directory.string() +
                                 " another owner or mode");
    }
}

std::string foreignLinkText(const fs::path& link, uid_t linkOwner, uid_t fileOwner) {
    // Only the parent is resolved: canonical on the whole path would name the target, not the
    // link.
    return fs::canonical(link.parent_path()).string() + "/" + link.filename().string() +
           " is a link of user " + std::to_string(linkOwner) + " to a file of user " +
           std::to_string(fileOwner) + "; such a link is not followed.";
}

void makeFileOf(uid_t owner, gid_t group, mode_t mode, const fs::path& file,
                std::string_view bytes) {
    writeFileBytes(file, bytes);
    if (::chown(file.c_str(), owner, group) != 0 || ::chmod(file.c_str(), mode) != 0) {
        throw std::runtime_error("cannot give the file " + file.string() +
                                 " another owner or mode");
    }
}

namespace {

constexpr char kSetting[] = "/proc/sys/fs/protected_hardlinks";

std::string failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

UnprotectedHardLinks::UnprotectedHardLinks() {
    if (!runningAsRoot()) {
        why_ = kNeedsRoot;
        return;
    }
    // Opened before unshare, since afterwards this path names the new namespace.
    previous_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (previous_ < 0) {
        why_ = failed("cannot open this process's mount namespace");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        why_ = failed("cannot make a mount namespace");
        return;
    }
    // Without this, a shared mount would pass the bind below on to the original namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why_ = failed("cannot make the mounts of a new namespace private");
        return;
    }
    char name[] = "/tmp/zavi-hardlinks-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        why_ = failed("cannot make a file in /tmp");
        return;
    }
    const bool written = ::write(fd, "0\n", 2) == 2;
    ::close(fd);
    // Reads of kSetting now give 0 here, while the kernel's own value stays unchanged.
    const bool bound = written && ::mount(name, kSetting, nullptr, MS_BIND, nullptr) == 0;
    if (!bound) {
        // The text is built before unlink, which could overwrite errno. The bind mount keeps the
        // file's contents reachable after its name is gone.
        why_ = failed(std::string("cannot bind a file over ") + kSetting);
    }
    ::unlink(name);
    active_ = bound;
}

UnprotectedHardLinks::~UnprotectedHardLinks() {
    // Also runs after a failed later step, when previous_ is open but active_ is false.
    if (previous_ >= 0) {
        if (::setns(previous_, CLONE_NEWNS) != 0) {
            std::abort();  // the rest of the tests would see the wrong system
        }
        ::close(previous_);
    }
}

}  // namespace zavi::testing
