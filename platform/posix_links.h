// The link rule of the platform's writes (platform.h, "Writing and links"),
// and the walk along a path that applies it.
//
// A path is walked one part at a time from the root or the current
// directory, each part looked up in the directory reached so far with
// O_PATH | O_NOFOLLOW, so that what is judged is what is used: a symbolic
// link is read through the very handle whose owner was checked, and nothing
// is looked up by its whole path again, where a link planted in between
// would be followed unchecked. The walk ends at the directory that holds the
// last part, open for lookups, with that part's name, and the writes work
// from there (openat, renameat, unlinkat).
// Only the POSIX implementation files include this.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The last part of a path, in the directory the walk reached.
struct WritePlace {
    Descriptor directory;  // the directory that holds `name`, open for lookups only
    std::string name;      // one part of a path: no "/", never empty ("." for a directory itself)
    std::string walked;    // the path of `directory` as the walk went, links followed
    // What stands under the name now (a link only when the walk kept the
    // last link); nothing when nothing does.
    std::optional<struct stat> existing;
};

// What the walk found: the place, or why the rule refuses the way; neither
// when the way could not be walked (errno tells why).
struct Walk {
    std::optional<WritePlace> place;
    std::optional<WriteRefusal> refusal;
};

enum class LastLink {
    kFollow,  // a link under the last name is followed, by the rule, to the file it leads to
    kKeep,    // the last name is taken as it stands (a rename or removal replaces the link itself)
};

// Walks `path` by the link rule.
Walk walkForWriting(std::string_view path, LastLink last);

// A refusal of the rule as the reason of a failed call.
SystemError refusalError(const WriteRefusal& refusal);
// Why a walk placed nothing: the rule's refusal, or what errno holds; to be
// asked right after the walk.
SystemError walkError(const Walk& walk);

// The quick way to open a file for writing, for the path that holds no
// symbolic link at all (nearly every one): a look at what stands under the
// name, then one open that the system itself refuses when a link is on the
// way (openat2 with RESOLVE_NO_SYMLINKS). A descriptor, or -1 when the open
// failed (errno tells why); nothing when the walk must decide: a link, or
// anything but a regular file, under the name or on the way, or a system
// without that open.
std::optional<int> openWithoutLinks(std::string_view path, int flags, mode_t mode);

// The path of the place, with its directory absolute and free of links, as
// the system names it now; the path as walked where the system cannot tell
// (no /proc).
std::string pathOf(const WritePlace& place);

// The refusal for what the walk placed: a directory, FIFO, device or socket
// under the name; nothing for a regular file or a name that is free.
std::optional<WriteRefusal> refusalOfPlace(const WritePlace& place);

// The walk by the rule, with the last link followed, to the place of a
// regular file to write: one that holds a regular file or nothing. Why not,
// otherwise: the rule's refusal, the refusal of what stands there, or the
// system's reason.
SystemResult<WritePlace> regularFilePlace(std::string_view path);

// The directory of `place` open for reading, as fsync needs it; an invalid
// descriptor when it cannot be opened.
Descriptor openPlaceDirectory(const WritePlace& place);

}  // namespace zavi::posix
