// Directory watches on the real system: the changes they report, the end
// requests SIGTERM and SIGINT become while a watch lives, and a watched
// directory that goes away.
#include "platform/directory_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::runInChild;
using testing::ScratchDirectory;
using testing::writeFileBytes;
using Clock = std::chrono::steady_clock;

bool saw(const WatchReport& report, std::size_t directory, const std::string& name) {
    return std::any_of(report.changes.begin(), report.changes.end(), [&](const WatchedChange& c) {
        return c.directory == directory && c.name == name;
    });
}

bool blocked(int signal) {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(DirectoryWatch, ReportsEveryKindOfChangeWithItsDirectory) {
    ScratchDirectory root;
    fs::create_directories(root.path() / "work");
    fs::create_directories(root.path() / "bin");
    writeFileBytes(root.path() / "work" / "SFUSERS.DAT", "users");
    writeFileBytes(root.path() / "work" / "old.dat", "old");
    writeFileBytes(root.path() / "bin" / "ZAVI.NEW", "config");
    const std::unique_ptr<DirectoryWatcher> watcher = systemDirectoryWatcher();
    auto watch = watcher->watchDirectories(
        {(root.path() / "work").string(), (root.path() / "bin").string()});
    ASSERT_TRUE(watch);

    writeFileBytes(root.path() / "work" / "SFWHOSON.DAT", "created");
    writeFileBytes(root.path() / "work" / "SFUSERS.DAT", "rewritten");
    fs::remove(root.path() / "work" / "old.dat");
    fs::rename(root.path() / "bin" / "ZAVI.NEW", root.path() / "bin" / "ZAVI.CFG");
    const WatchReport report = watch->gatherFor(200);
    EXPECT_FALSE(report.endRequested);
    EXPECT_FALSE(report.lost);
    EXPECT_TRUE(saw(report, 0, "SFWHOSON.DAT"));
    EXPECT_TRUE(saw(report, 0, "SFUSERS.DAT"));
    EXPECT_TRUE(saw(report, 0, "old.dat"));
    EXPECT_TRUE(saw(report, 1, "ZAVI.CFG"));
    EXPECT_FALSE(saw(report, 1, "SFUSERS.DAT"));
}

// What a watch says of how far a change has got: a file still open for
// writing, one its writer closed, one moved, removed or made a directory.
TEST(DirectoryWatch, TellsAFileStillBeingWrittenFromAWholeOne) {
    ScratchDirectory root;
    writeFileBytes(root.path() / "ZAVI.CFG", "old");
    writeFileBytes(root.path() / "ZAVI.NEW", "new");
    const std::unique_ptr<DirectoryWatcher> watcher = systemDirectoryWatcher();
    auto watch = watcher->watchDirectories({root.path().string()});
    ASSERT_TRUE(watch);
    auto kindsOf = [&](const std::string& name) {
        std::vector<ChangeKind> kinds;
        for (const WatchedChange& change : watch->gatherFor(100).changes) {
            if (change.name == name) {
                kinds.push_back(change.kind);
            }
        }
        return kinds;
    };

    // An editor rewrites ZAVI.CFG in place: emptied, written, and only then closed.
    std::FILE* file = std::fopen((root.path() / "ZAVI.CFG").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("half", file);
    std::fflush(file);
    const std::vector<ChangeKind> writing = kindsOf("ZAVI.CFG");
    ASSERT_FALSE(writing.empty());
    for (ChangeKind kind : writing) {
        EXPECT_EQ(kind, ChangeKind::kWriting);
    }
    std::fclose(file);
    EXPECT_EQ(kindsOf("ZAVI.CFG"), std::vector<ChangeKind>{ChangeKind::kClosedAfterWriting});

    writeFileBytes(root.path() / "SFWHOSON.DAT", "x");
    const std::vector<ChangeKind> created = kindsOf("SFWHOSON.DAT");
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.front(), ChangeKind::kWriting);
    EXPECT_EQ(created.back(), ChangeKind::kClosedAfterWriting);

    fs::rename(root.path() / "ZAVI.NEW", root.path() / "ZAVI.CFG");
    EXPECT_EQ(kindsOf("ZAVI.CFG"), std::vector<ChangeKind>{ChangeKind::kChanged});
    fs::remove(root.path() / "SFWHOSON.DAT");
    EXPECT_EQ(kindsOf("SFWHOSON.DAT"), std::vector<ChangeKind>{ChangeKind::kChanged});
    fs::create_directory(root.path() / "SFUSERS.DAT");
    EXPECT_EQ(kindsOf("SFUSERS.DAT"), std::vector<ChangeKind>{ChangeKind::kChanged});
}

// Waiting ends at the first change or when the time is up; gathering takes
// the whole time whatever changes, on the watch's own clock too. The real
// watch waits on the real clock, so the waits are measured; only from below,
// which no slow machine can break. That a wait without a limit ends at the
// first change shows in its returning at all.
TEST(DirectoryWatch, WaitingEndsAtTheFirstChangeAndGatheringTakesTheWholeTime) {
    ScratchDirectory root;
    const std::unique_ptr<DirectoryWatcher> watcher = systemDirectoryWatcher();
    auto watch = watcher->watchDirectories({root.path().string()});
    ASSERT_TRUE(watch);

    auto before = Clock::now();
    EXPECT_TRUE(watch->waitForChange(150).changes.empty());
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(140));

    writeFileBytes(root.path() / "SFWHOSON.DAT", "x");
    EXPECT_TRUE(saw(watch->waitForChange(-1), 0, "SFWHOSON.DAT"));

    writeFileBytes(root.path() / "SFUSERS.DAT", "x");
    before = Clock::now();
    const std::int64_t steadyBefore = watch->steadyMilliseconds();
    EXPECT_TRUE(saw(watch->gatherFor(300), 0, "SFUSERS.DAT"));
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(290));
    EXPECT_GE(watch->steadyMilliseconds() - steadyBefore, 300);
}

// Run in a child each: the signals stay taken over for the rest of the process.
TEST(DirectoryWatch, EndSignalsBecomeEndRequestsFromTheFirstWatchOn) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ScratchDirectory root;
        testing::ChildOutcome outcome = runInChild([&] {
            const std::unique_ptr<DirectoryWatcher> watcher = systemDirectoryWatcher();
            auto watch = watcher->watchDirectories({root.path().string()});
            if (!watch || !blocked(signal)) {
                return 10;
            }
            // One that comes before the wait is kept for it.
            ::kill(::getpid(), signal);
            if (!watch->waitForChange(-1).endRequested) {
                return 11;
            }
            // One that comes between two watches is kept for the next.
            watch.reset();
            ::kill(::getpid(), signal);
            auto signalsOnly = watcher->watchDirectories({});
            if (!signalsOnly || !signalsOnly->gatherFor(5000).endRequested) {
                return 12;
            }
            return 0;
        });
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

TEST(DirectoryWatch, ADirectoryThatGoesAwayLosesTheWatch) {
    ScratchDirectory root;
    fs::create_directories(root.path() / "work");
    const std::unique_ptr<DirectoryWatcher> watcher = systemDirectoryWatcher();
    auto watch = watcher->watchDirectories({(root.path() / "work").string()});
    ASSERT_TRUE(watch);
    fs::remove_all(root.path() / "work");
    EXPECT_TRUE(watch->waitForChange(2000).lost);
}

TEST(DirectoryWatch, ADirectoryThatCannotBeWatchedGivesNoWatch) {
    ScratchDirectory root;
    writeFileBytes(root.path() / "file", "not a directory");
    const std::unique_ptr<DirectoryWatcher> watcher = systemDirectoryWatcher();
    for (const std::string& directory :
         {(root.path() / "missing").string(), (root.path() / "file").string(), std::string()}) {
        SCOPED_TRACE(directory);
        EXPECT_EQ(watcher->watchDirectories({root.path().string(), directory}), nullptr);
    }
}

}  // namespace
}  // namespace zavi
