// Other users on the machine, for the tests of what a program run by root
// does with files that another user can reach: numeric user and group
// numbers without a passwd entry (the board's user and a third one), given
// to links (lchown), files and directories (chown); and a view of the
// system in which anybody may make hard links to any file. Only root can
// hand out files so; the tests that need it skip themselves otherwise,
// saying why.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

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

// The reason a program gives when it does not follow `link`, the link of
// `linkOwner` to a file of `fileOwner`: the link named where it really
// stands (its directory's own links resolved).
std::string foreignLinkText(const std::filesystem::path& link, uid_t linkOwner, uid_t fileOwner);

// Writes the file with `bytes` and gives it that owner, group and mode.
void makeFileOf(uid_t owner, gid_t group, mode_t mode, const std::filesystem::path& file,
                std::string_view bytes);

// For as long as it lives, this process, and every program it starts, sees
// fs.protected_hardlinks as 0, as on a system where anybody may give any
// file another name: in a mount namespace of its own (private, so nothing
// reaches the rest of the system), with a file that says 0 bound over the
// setting. The namespace it came from is taken up again at its end. Needs
// root, a single thread and a system that lets a process make a mount
// namespace; `why` says what was missing when it is not active.
class UnprotectedHardLinks {
  public:
    UnprotectedHardLinks();
    ~UnprotectedHardLinks();
    UnprotectedHardLinks(const UnprotectedHardLinks&) = delete;
    UnprotectedHardLinks& operator=(const UnprotectedHardLinks&) = delete;

    bool active() const { return active_; }
    const std::string& why() const { return why_; }

  private:
    int previous_ = -1;  // the namespace to go back to
    bool active_ = false;
    std::string why_;
};

}  // namespace zavi::testing
