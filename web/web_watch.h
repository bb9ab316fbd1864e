// zavi-web --watch: the files written again whenever what they are made
// from changes, never from a file that is still being written, at least
// once a minute, and after a pass that failed, again on their own until one
// succeeds. A ZAVI.CFG that a writer has not finished (web_command.h) is
// read again a second later, without a word, until it is whole; one that
// stays unfinished for kUnfinishedConfigLongestWaitMilliseconds counts as a
// failed pass from then on. The files stay as the last whole one made them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/directory_watch.h"
#include "platform/platform.h"
#include "web/web_command.h"

namespace zavi {

// The waits of the watch, in milliseconds.
// Passes follow one another at least this far apart, counted from the end
// of one to the start of the next.
inline constexpr int kWatchIntervalMilliseconds = 1000;
// A file written to but not closed counts as whole once it has been left
// alone this long, or this long after its first write, whichever is sooner
// (for a writer that keeps its file open and never stops writing).
inline constexpr int kQuietWriterMilliseconds = 500;
inline constexpr int kLongestWriterWaitMilliseconds = 2000;
// After a pass that failed, the next is tried after this, then after twice
// as long each time, up to the longest.
inline constexpr int kFirstRetryMilliseconds = 1000;
inline constexpr int kLongestRetryMilliseconds = 60000;

// When the next pass is due, from what the watch saw and how the passes
// went. Times are those of the watch's steady clock.
class PassSchedule {
  public:
    // After the first pass, which succeeded, ended at `end`.
    explicit PassSchedule(std::int64_t end) : lastPassEnd_(end) {}

    // A change of a file the rows are read from, in directory `directory`
    // of the watch, seen at `now`. An empty name: anything there may have
    // changed.
    void noteChange(const WatchedChange& change, std::int64_t now);
    // A pass, ended at `end`.
    void notePass(bool succeeded, std::int64_t end);
    // A pass that found ZAVI.CFG unfinished and wrote nothing, ended at
    // `end`: the next is due kUnfinishedConfigRetryMilliseconds later, and
    // it counts neither as a failed pass nor as one that succeeded.
    void notePutOff(std::int64_t end);

    // When the next pass is due: a second after the last one once something
    // changed, never while a changed file may still be being written; after
    // a failed pass, when the next try is due; otherwise once the files are
    // kRewriteSeconds old.
    std::int64_t nextPassAt() const;
    // The passes that failed since the last that succeeded.
    int failedPasses() const { return failedPasses_; }

  private:
    struct Writing {
        std::int64_t firstWrite;
        std::int64_t lastWrite;
    };
    std::map<std::string, Writing> writing_;  // by directory and name in upper case
    bool changed_ = false;
    bool putOff_ = false;
    std::int64_t lastPassEnd_;
    int failedPasses_ = 0;
};

// Writes the files as `options` say, then again whenever PassSchedule says
// so, until SIGTERM or SIGINT. Returns the exit code: kWebDone when ended so,
// kWebFailed when the first pass failed or nothing could be watched.
// The watches are `watcher`'s, the files the platform's.
int watchAndWrite(Platform& platform, DirectoryWatcher& watcher, const WebOptions& options,
                  const WebSources& sources);

}  // namespace zavi
