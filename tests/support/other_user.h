// A second user on the machine, for the tests of what a program run by root
// does with files that another user can reach: numeric user and group
// numbers without a passwd entry, given to links (lchown) and directories
// (chown), and a child process that runs as that user. Only root can hand
// out files so; the tests that need it skip themselves otherwise, saying why.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zavi::testing {

inline constexpr uid_t kOtherUser = 4242;
inline constexpr gid_t kOtherGroup = 4242;
inline constexpr uid_t kThirdUser = 4343;

inline constexpr char kNeedsRoot[] =
    "needs root: only root can make links and directories that belong to another user";

bool runningAsRoot();

// A symbolic link at `link` holding `target`, owned by `owner` and `group`.
void makeLinkOf(uid_t owner, gid_t group, const std::filesystem::path& target,
                const std::filesystem::path& link);

// Gives the directory (made when missing) that owner, group and mode.
void makeDirectoryOf(uid_t owner, gid_t group, mode_t mode, const std::filesystem::path& directory);

}  // namespace zavi::testing
