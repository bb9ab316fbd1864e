#include "web/web_watch.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "board/board_paths.h"
#include "board/speed_file.h"
#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

// A file as found on disk, after links: where changes to it show.
std::string fileOnDisk(Platform& platform, const std::string& path) {
    const std::string found = matchLetterCase(platform, path).value_or(path);
    return platform.canonicalPath(found).value_or(found);
}

struct WatchedFiles {
    std::vector<std::string> directories;  // 0: the work directory, 1: ZAVI.CFG's directory
    std::string configName;

    bool operator==(const WatchedFiles&) const = default;
};

WatchedFiles watchedFiles(Platform& platform, const std::string& configPath,
                          const std::string& workDirectory) {
    const std::string config = fileOnDisk(platform, configPath);
    return WatchedFiles{{workDirectory, hostDirectoryPart(config)}, hostNamePart(config)};
}

// Whether a change touches what the rows are read from. The files are found
// whatever the letter case of their names; an empty name means that
// anything in that directory may have changed.
bool matters(const WatchedChange& change, const WatchedFiles& files) {
    if (change.name.empty()) {
        return true;
    }
    const std::string name = upperCase(change.name);
    if (change.directory == 0) {
        return name == kStatusFileName || name == kUserFileName || isSpeedFileName(name);
    }
    return name == upperCase(files.configName);
}

std::string bothDirectories(const WatchedFiles& files) {
    return files.directories[0] + " and " + files.directories[1];
}

// What is said of the watched directories when they cannot be watched
// (kNotWatched) or the watch of them is lost (kWatchLost).
std::string notWatched(WebFailureState state, const WatchedFiles& files) {
    return webFailureText(Failure{state, std::string(), std::nullopt, bothDirectories(files)});
}

// After a pass that read the work directory `workDirectory` (empty: none):
// when ZAVI.CFG named another one than the watched one, it is watched from
// now on.
void followWorkDirectory(Platform& platform, DirectoryWatcher& watcher, const WebSources& sources,
                         const std::string& workDirectory, WatchedFiles& files,
                         std::unique_ptr<DirectoryWatch>& watch) {
    if (workDirectory.empty()) {
        return;
    }
    WatchedFiles now = watchedFiles(platform, sources.configPath, workDirectory);
    if (now != files) {
        files = std::move(now);
        watch = watcher.watchDirectories(files.directories);
        if (!watch) {
            tellWeb(platform, notWatched(kNotWatched, files) + "; trying again every second");
        }
    }
}

int retryMilliseconds(int failedPasses) {
    std::int64_t wait = kFirstRetryMilliseconds;
    for (int pass = 1; pass < failedPasses && wait < kLongestRetryMilliseconds; ++pass) {
        wait *= 2;
    }
    return static_cast<int>(std::min<std::int64_t>(wait, kLongestRetryMilliseconds));
}

// What standard error has been told of the passes: a failed pass says what
// failed, and that it will be tried again; its repetitions say nothing more
// until what fails changes; the pass that succeeds after them says so.
class PassReports {
  public:
    explicit PassReports(Platform& platform) : platform_(platform) {}

    void report(const std::vector<Failure>& failures, int failedPasses) {
        if (failures.empty()) {
            if (failedPasses > 0) {
                tellWeb(platform_, "recovered: a pass succeeded after " +
                                       std::to_string(failedPasses) +
                                       " that failed; the files are current again");
            }
            lastFailures_.clear();
            return;
        }
        if (failures != lastFailures_) {
            for (const Failure& failure : failures) {
                tellWeb(platform_, failure);
            }
        }
        if (failedPasses == 0) {
            tellWeb(platform_,
                    "the files stay as the last good pass left them; trying again in a second, "
                    "then less often, up to once a minute");
        }
        lastFailures_ = failures;
    }

  private:
    Platform& platform_;
    std::vector<Failure> lastFailures_;
};

}  // namespace

void PassSchedule::noteChange(const WatchedChange& change, std::int64_t now) {
    changed_ = true;
    const std::string key = std::to_string(change.directory) + "/" + upperCase(change.name);
    if (change.kind == ChangeKind::kWriting) {
        const auto [entry, made] = writing_.try_emplace(key, Writing{now, now});
        entry->second.lastWrite = now;
    } else {
        writing_.erase(key);
    }
}

void PassSchedule::notePutOff(std::int64_t end) {
    lastPassEnd_ = end;
    changed_ = false;
    putOff_ = true;
    writing_.clear();
}

void PassSchedule::notePass(bool succeeded, std::int64_t end) {
    lastPassEnd_ = end;
    changed_ = false;
    putOff_ = false;
    // What was still being written has been read as it stood; a later write
    // is a change of its own.
    writing_.clear();
    failedPasses_ = succeeded ? 0 : failedPasses_ + 1;
}

std::int64_t PassSchedule::nextPassAt() const {
    std::int64_t due =
        lastPassEnd_ + (failedPasses_ > 0 ? retryMilliseconds(failedPasses_)
                                          : static_cast<std::int64_t>(kRewriteSeconds) * 1000);
    if (changed_) {
        due = std::min(due, lastPassEnd_ + kWatchIntervalMilliseconds);
    }
    if (putOff_) {
        due = std::min(due, lastPassEnd_ + kUnfinishedConfigRetryMilliseconds);
    }
    for (const auto& [name, writing] : writing_) {
        due = std::max(due, std::min(writing.lastWrite + kQuietWriterMilliseconds,
                                     writing.firstWrite + kLongestWriterWaitMilliseconds));
    }
    return due;
}

// Writes the files, then writes them again when the schedule says so, until
// an end is requested. The watch is made before the first pass reads the
// host's files, so that no change after that read goes unseen.
int watchAndWrite(Platform& platform, DirectoryWatcher& watcher, const WebOptions& options,
                  const WebSources& sources) {
    // The end signals are taken over first: one that comes during the first
    // pass ends the program after it, with the files whole, as later. This
    // watch of no directory also keeps the time while the other is lost.
    const std::unique_ptr<DirectoryWatch> endSignals = watcher.watchDirectories({});
    const std::optional<std::string> work = webWorkDirectory(platform, sources.configPath);
    WatchedFiles files = watchedFiles(platform, sources.configPath, work.value_or(std::string()));
    std::unique_ptr<DirectoryWatch> watch =
        work && endSignals ? watcher.watchDirectories(files.directories) : nullptr;

    // A pass that fails says more about a missing directory than the watch.
    const std::optional<WebPass> first =
        firstWebPass(platform, options, sources, [&](int milliseconds) {
            if (!endSignals) {
                platform.sleepMilliseconds(milliseconds);
                return true;
            }
            return !endSignals->gatherFor(milliseconds).endRequested;
        });
    if (!first) {
        return kWebDone;
    }
    for (const Failure& failure : first->failures) {
        tellWeb(platform, failure);
    }
    if (!first->failures.empty()) {
        return kWebFailed;
    }
    if (!watch) {
        tellWeb(platform, notWatched(kNotWatched, files));
        return kWebFailed;
    }
    followWorkDirectory(platform, watcher, sources, first->workDirectory, files, watch);

    PassSchedule schedule(endSignals->steadyMilliseconds());
    PassReports reports(platform);
    // Since when the passes have found ZAVI.CFG unfinished.
    std::optional<std::int64_t> unfinishedSince;
    for (;;) {
        if (!watch) {
            // A watched directory went away. Until it can be watched again,
            // only the requests to end are waited for, a second at a time;
            // then the files are written, for what changed meanwhile.
            if (endSignals->gatherFor(kWatchIntervalMilliseconds).endRequested) {
                return kWebDone;
            }
            watch = watcher.watchDirectories(files.directories);
            if (!watch) {
                continue;
            }
            tellWeb(platform, "watching " + bothDirectories(files) + " again");
            schedule.noteChange(WatchedChange{0, std::string()}, endSignals->steadyMilliseconds());
        }
        const std::int64_t wait = schedule.nextPassAt() - endSignals->steadyMilliseconds();
        if (wait > 0) {
            const WatchReport report = watch->waitForChange(
                static_cast<int>(std::min<std::int64_t>(wait, std::numeric_limits<int>::max())));
            if (report.endRequested) {
                return kWebDone;
            }
            for (const WatchedChange& change : report.changes) {
                if (matters(change, files)) {
                    schedule.noteChange(change, endSignals->steadyMilliseconds());
                }
            }
            if (report.lost) {
                tellWeb(platform, notWatched(kWatchLost, files) + "; trying again every second");
                watch.reset();
            }
            continue;
        }
        // A pass; ZAVI.CFG may now name another work directory, which is
        // then the one watched.
        const std::int64_t start = endSignals->steadyMilliseconds();
        const WebPass pass = writeWebFiles(platform, options, sources);
        const std::int64_t end = endSignals->steadyMilliseconds();
        unfinishedSince = foundConfigUnfinished(pass) ? unfinishedSince.value_or(start)
                                                      : std::optional<std::int64_t>();
        if (unfinishedSince && end - *unfinishedSince < kUnfinishedConfigLongestWaitMilliseconds) {
            schedule.notePutOff(end);
        } else {
            reports.report(pass.failures, schedule.failedPasses());
            schedule.notePass(pass.failures.empty(), end);
        }
        followWorkDirectory(platform, watcher, sources, pass.workDirectory, files, watch);
    }
}

}  // namespace zavi
