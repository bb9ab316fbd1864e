// The second seam: changes in directories as they happen, for a program
// that stays running to follow files (zavi-web --watch). It stands apart
// from the Platform seam because only some systems can offer it: a POSIX
// system watches with inotify (posix/posix_watch.cpp); DOS tells nobody
// when a file changes, and the programs that need a watch are not built
// there, so nothing of DOS implements this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zavi {

// How far a change that a watch saw has got.
enum class ChangeKind {
    // The entry was created or written to, and may still be open for writing:
    // what it holds may be only part of what its writer means it to hold.
    kWriting,
    // A writer closed it: what that writer wrote is all there.
    kClosedAfterWriting,
    // It was moved in or out, removed, or had its attributes changed: it is
    // whole as it stands.
    kChanged,
};

// A change that a directory watch saw: an entry of a watched directory was
// created, written, moved in or out, removed, or had its attributes changed.
struct WatchedChange {
    std::size_t directory;  // index into the directories the watch was made for
    std::string name;       // the entry's name in that directory
    ChangeKind kind = ChangeKind::kChanged;
};

// What a directory watch reports.
struct WatchReport {
    std::vector<WatchedChange> changes;  // in the order seen; one entry may come more than once
    bool endRequested = false;           // SIGTERM or SIGINT arrived
    // A watched directory was removed or moved away, or the watch itself
    // failed: from now on changes are no longer seen.
    bool lost = false;
};

// Changes in a few directories, as they happen, and the requests to end
// (SIGTERM, SIGINT), for a program that stays running to follow files.
// From the first watch on, those two signals no longer end the process: each
// is reported by the next wait of a watch, so that the program ends at a
// point of its own choosing. A watch of no directories at all waits for
// them alone.
class DirectoryWatch {
  public:
    virtual ~DirectoryWatch() = default;
    // Waits until at least one change has been seen, an end is requested or
    // the watch is lost, at most `milliseconds` (negative: without a limit),
    // and reports what came until then.
    virtual WatchReport waitForChange(int milliseconds) = 0;
    // Gathers every change for `milliseconds`; returns earlier only for a
    // request to end or a lost watch.
    virtual WatchReport gatherFor(int milliseconds) = 0;
    // The time on the steady clock that the waits are measured on, in
    // milliseconds from a start of its own: for a program that plans its
    // waits, unmoved by changes of the calendar time.
    virtual std::int64_t steadyMilliseconds() = 0;
};

// What makes directory watches.
class DirectoryWatcher {
  public:
    virtual ~DirectoryWatcher() = default;
    // Watches the directories `directories` (host paths) for changes of
    // their entries; from the first watch on, SIGTERM and SIGINT are taken
    // over for the rest of the process (DirectoryWatch). nullptr when a
    // directory cannot be watched.
    virtual std::unique_ptr<DirectoryWatch> watchDirectories(
        const std::vector<std::string>& directories) = 0;
};

// The system's watcher, which a program that follows files makes at its start.
std::unique_ptr<DirectoryWatcher> systemDirectoryWatcher();

}  // namespace zavi
