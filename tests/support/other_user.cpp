/*
 * Hands links and directories to another user by number. A refused system call becomes an
 * exception, so a test does not go on with the wrong owner.
 */
#include "support/other_user.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace zavi::testing {

namespace fs = std::filesystem;

bool runningAsRoot() {
    return ::geteuid() == 0;
}

void makeLinkOf(uid_t owner, gid_t group, const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
    // lchown changes the link itself, where chown would follow it to its target.
    if (::lchown(link.c_str(), owner, group) != 0) {
        throw std::runtime_error("cannot give the link " + link.string() + " another owner");
    }
}

void makeDirectoryOf(uid_t owner, gid_t group, mode_t mode, const fs::path& directory) {
    fs::create_directories(directory);
    // Only the last directory changes hands, not parents made above. chmod sets the exact mode
    // whatever the umask.
    if (::chown(directory.c_str(), owner, group) != 0 || ::chmod(directory.c_str(), mode) != 0) {
        throw std::runtime_error("cannot give the directory " + directory.string() +
                                 " another owner or mode");
    }
}

}  // namespace zavi::testing
