// The link rule of the platform's files (platform.h, "Files and links"),
// and the walk along a path that applies it.
//
// A path is walked one part at a time from the root or the current
// directory, each part looked up in the directory reached so far with
// O_PATH | O_NOFOLLOW, so that what is judged is what is used: a symbolic
// link is read through the very handle whose owner was checked, and nothing
// is looked up by its whole path again, where a link planted in between
// would be followed unchecked. The walk ends at the directory that holds the
// last part, open for lookups, with that part's name, and the calls work
// from there (openat, renameat, unlinkat).
//
// Every link of another user than root and the effective one that the walk
// follows is noted on the way; where the walk ends, what stands there (for
// a name that is free, or one that is renamed or removed: the directory it
// lands in) is judged against each of them, and against the hard-link rule.
// A call that then opens the name judges what it opened once more, from the
// open file itself, since the name may have changed in between.
// Only the POSIX implementation files include this.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zavi::posix {

// An open file descriptor, closed when it goes.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Hands the descriptor over; this object no longer closes it.
    int release() { return std::exchange(fd_, -1); }
    void reset();

  private:
    int fd_ = -1;
};

// What the caller of a walk does with the file at its end.
enum class Access {
    kRead,
    kWrite,  // writes, creates, replaces, renames or removes it
};

// What the rule needs to know of the system beyond the path itself.
struct LinkRule {
    // fs.protected_hardlinks is on: nobody can give a file a name that they
    // could not read and write anyway, so a file with several names needs
    // no judging.
    bool hardLinksProtected = true;
};

// The rule as this system has it now (/proc/sys/fs/protected_hardlinks;
// off where it cannot be read).
LinkRule systemLinkRule();

// A link of another user than root and the effective one, followed on the way.
struct ForeignLink {
    uid_t owner;
    std::string path;  // the link, with its directory as the system names it
};

// The last part of a path, in the directory the walk reached.
struct Place {
    Descriptor directory;  // the directory that holds `name`, open for lookups only
    std::string name;      // one part of a path: no "/", never empty ("." for a directory itself)
    std::string walked;    // the path of `directory` as the walk went, links followed
    // What stands under the name now (a link only when the walk kept the
    // last link); nothing when nothing does.
    std::optional<struct stat> existing;
    // The links of other users that the walk followed to get here.
    std::vector<ForeignLink> foreignLinks;
};

// What the walk found: the place, or why the rule refuses it; neither when
// the way could not be walked (errno tells why).
struct Walk {
    std::optional<Place> place;
    std::optional<Refusal> refusal;
};

enum class LastLink {
    kFollow,  // a link under the last name is followed, by the rule, to the file it leads to
    kKeep,    // the last name is taken as it stands (a rename or removal replaces the link itself)
};

// Walks `path` and judges where it ends by the rule, for `access`.
Walk walkPath(std::string_view path, LastLink last, Access access, const LinkRule& rule);

// Why the rule refuses `access` to `file` under the place's name (the
// status of what stands there, or of the file opened there; nothing for a
// name that is free or that a rename or removal takes as it stands), given
// the links the walk followed to it; nothing when it allows it.
std::optional<Refusal> judgedPlace(const Place& place, const struct stat* file, Access access,
                                   const LinkRule& rule);

// Why a walk placed nothing: the rule's refusal, or what errno holds; to be
// asked right after the walk.
SystemError walkError(const Walk& walk);

// The quick way to open a file, for the path that holds no symbolic link at
// all (nearly every one): one open that the system itself refuses when a
// link is on the way (openat2 with RESOLVE_NO_SYMLINKS). For a write
// (O_WRONLY in `flags`), a look at what stands under the name comes first,
// so that nothing but a regular file is opened for writing. A descriptor,
// or -1 when the open failed (errno tells why); nothing when the walk must
// decide: a link on the way or under the name, anything but a regular file
// under the name of a write, a file with several names where the system
// does not protect hard links, or a system without that open.
std::optional<int> openWithoutLinks(std::string_view path, int flags, mode_t mode,
                                    const LinkRule& rule);

// The path of the place, with its directory absolute and free of links, as
// the system names it now; the path as walked where the system cannot tell
// (no /proc).
std::string pathOf(const Place& place);

// The refusal for what the walk placed: a directory, FIFO, device or socket
// under the name; nothing for a regular file or a name that is free.
std::optional<Refusal> refusalOfPlace(const Place& place);

// The walk by the rule, with the last link followed, to the place of a
// regular file to write: one that holds a regular file or nothing. Why not,
// otherwise: the rule's refusal, the refusal of what stands there, or the
// system's reason.
SystemResult<Place> regularFilePlace(std::string_view path, const LinkRule& rule);

// The directory of `place` open for reading, as fsync needs it; an invalid
// descriptor when it cannot be opened.
Descriptor openPlaceDirectory(const Place& place);

}  // namespace zavi::posix
