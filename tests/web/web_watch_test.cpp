// zavi-web --watch: which changes lead to a pass and when (in-process, on a
// scripted watch and the double's clock), what a failed pass leaves, a lost
// watch, a work directory that ZAVI.CFG moves; and the real program on the
// real file system, ended by SIGTERM and SIGINT.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/program_run.h"
#include "support/test_files.h"
#include "web/web_command.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Something the scripted watch reports at a moment of the double's clock.
struct Happening {
    long at;
    std::optional<WatchedChange> change;
    bool end = false;
    bool lost = false;
    std::function<void()> before;  // done when it is reported, as the change itself
};

Happening change(long at, std::size_t directory, std::string name,
                 std::function<void()> before = {}) {
    return Happening{at, WatchedChange{directory, std::move(name)}, false, false,
                     std::move(before)};
}

Happening endRequest(long at) {
    return Happening{at, std::nullopt, true, false, {}};
}

Happening lostWatch(long at, std::function<void()> before) {
    return Happening{at, std::nullopt, false, true, std::move(before)};
}

// The double with a watch that reports a script on its virtual clock and
// notes the time of every file it replaces.
class ScriptedPlatform : public FakePlatform {
  public:
    std::vector<Happening> script;
    std::size_t next = 0;
    int failingWatches = 0;  // the next N watches of directories cannot be made
    std::vector<std::vector<std::string>> watchedDirectories;  // every watch made, in order
    std::vector<long> pageWrites;                              // when the page was replaced

    std::unique_ptr<DirectoryWatch> watchDirectories(
        const std::vector<std::string>& directories) override;

    bool replaceFile(std::string_view path, std::string_view bytes) override {
        if (path.ends_with("who.html")) {
            pageWrites.push_back(virtualMilliseconds);
        }
        return FakePlatform::replaceFile(path, bytes);
    }
};

class ScriptedWatch : public DirectoryWatch {
  public:
    explicit ScriptedWatch(ScriptedPlatform& platform) : platform_(platform) {}

    WatchReport waitForChange(int) override {
        WatchReport report;
        // The script's end is a request to end, so that no test waits forever.
        if (platform_.next == platform_.script.size()) {
            report.endRequested = true;
            return report;
        }
        const long at = platform_.script[platform_.next].at;
        while (platform_.next < platform_.script.size() &&
               platform_.script[platform_.next].at == at && take(report)) {
        }
        return report;
    }

    WatchReport gatherFor(int milliseconds) override {
        WatchReport report;
        const long deadline = platform_.virtualMilliseconds + milliseconds;
        while (platform_.next < platform_.script.size() &&
               platform_.script[platform_.next].at <= deadline) {
            if (!take(report)) {
                return report;
            }
        }
        platform_.virtualMilliseconds = deadline;
        return report;
    }

  private:
    // Reports the next happening; false when it ends the wait at once.
    bool take(WatchReport& report) {
        Happening& happening = platform_.script[platform_.next++];
        platform_.virtualMilliseconds = std::max(platform_.virtualMilliseconds, happening.at);
        if (happening.before) {
            happening.before();
        }
        if (happening.change) {
            report.changes.push_back(*happening.change);
        }
        report.endRequested = happening.end;
        report.lost = happening.lost;
        return !happening.end && !happening.lost;
    }

    ScriptedPlatform& platform_;
};

std::unique_ptr<DirectoryWatch> ScriptedPlatform::watchDirectories(
    const std::vector<std::string>& directories) {
    if (!directories.empty()) {
        if (failingWatches > 0) {
            --failingWatches;
            return nullptr;
        }
        watchedDirectories.push_back(directories);
    }
    return std::make_unique<ScriptedWatch>(*this);
}

Board sampleBoard() {
    Board board;
    board.hostDirectory = "";
    board.users = {person("Ellen Ripley", "Nostromo Station", 20, 0)};
    board.nodes = {callerNode(0, 'D'), emptyNode("Free for a caller")};
    return board;
}

class WatchTest : public ::testing::Test {
  protected:
    void SetUp() override { layOutBoard(sampleBoard(), fake.root()); }

    int runWatch() {
        return runWebCommand(fake,
                             {"--watch", "--config", fake.path("bin/ZAVI.CFG"), "--html",
                              fake.path("who.html"), "--json", fake.path("who.json")},
                             errors);
    }

    std::string canonical(const std::string& relative) {
        return fs::canonical(fake.root() / relative).string();
    }

    // Node 1 of the status file without a caller.
    void freeNodeOne() {
        BoardNode free = emptyNode();
        fake.writeFile("work/SFWHOSON.DAT", statusRecordBytes(free) + statusRecordBytes(free));
    }

    json document() { return json::parse(fake.readFile("who.json").value_or("null")); }

    ScriptedPlatform fake;
    std::ostringstream errors;
};

TEST_F(WatchTest, ChangesOfTheHostsFilesLeadToPassesAtMostOnceASecond) {
    fake.script = {
        change(100, 0, "SFWHOSON.DAT"),   // within a second of the first write: at its end
        change(3000, 0, "SFWHOSON.DAT"),  // after a quiet second: at once
        change(3100, 0, "SFWHOSON.DAT"),  // these three together, a second after that
        change(3200, 0, "sfwhoson.dat"),
        change(3900, 0, "SFUSERS.DAT"),
        change(5000, 0, "ZAVI.ERR"),  // not read for the rows
        change(5500, 0, "ZAVI1.TMP"),
        change(6000, 1, "SFUSERS.DAT"),  // not in the work directory
        change(7000, 1, "zavi.cfg"),
        change(9000, 0, "ZAVI12.DAT"),
        change(11000, 0, ""),  // too many changes to tell apart
        endRequest(20000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.pageWrites, (std::vector<long>{0, 1000, 3000, 4000, 7000, 9000, 11000}));
    EXPECT_EQ(fake.watchedDirectories,
              (std::vector<std::vector<std::string>>{{canonical("work"), canonical("bin")}}));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(WatchTest, ARequestToEndEndsAtOnceEvenWithChangesGathered) {
    fake.script = {change(2000, 0, "SFWHOSON.DAT"), change(2400, 0, "SFWHOSON.DAT"),
                   endRequest(2500)};
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.pageWrites, (std::vector<long>{0, 2000}));
}

TEST_F(WatchTest, AFailedPassIsReportedAndTheLastGoodFilesStay) {
    std::optional<std::string> firstPage;
    std::optional<std::string> pageAfterFailure;
    fake.script = {
        // The host holds the status file locked for longer than the attempts last.
        change(100, 0, "SFWHOSON.DAT",
               [&] {
                   firstPage = fake.readFile("who.html");
                   freeNodeOne();
                   fake.lockedUntil["SFWHOSON.DAT"] = 100000;
               }),
        change(200000, 0, "SFWHOSON.DAT", [&] { pageAfterFailure = fake.readFile("who.html"); }),
        endRequest(300000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(errors.str(), "zavi-web: " + fake.path("work/SFWHOSON.DAT") +
                                ": cannot be opened: it is missing, not readable, or was locked "
                                "by the host through every attempt\n");
    ASSERT_TRUE(firstPage);
    EXPECT_EQ(pageAfterFailure, firstPage);
    // The generator's seven attempts, half a second apart, on the double's clock.
    EXPECT_EQ(fake.sleeps, std::vector<int>(7, 500));
    EXPECT_EQ(fake.pageWrites, (std::vector<long>{0, 200000}));
    EXPECT_EQ(document()["nodes"][0]["caller"], false);
}

TEST_F(WatchTest, ALostWatchIsMadeAgainAndTheFilesAreWrittenAtOnce) {
    fake.script = {
        // The directory goes; the next two attempts to watch it fail, the third holds.
        lostWatch(100, [&] { fake.failingWatches = 2; }),
        endRequest(10000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    // A second of waiting after the loss and after each failed attempt.
    EXPECT_EQ(fake.pageWrites, (std::vector<long>{0, 3100}));
    EXPECT_EQ(fake.watchedDirectories.size(), 2u);
    const std::string directories = canonical("work") + " and " + canonical("bin");
    EXPECT_EQ(errors.str(), "zavi-web: lost the watch of " + directories +
                                " (one was removed or moved away); trying again every second\n"
                                "zavi-web: watching " +
                                directories + " again\n");
}

TEST_F(WatchTest, AWorkDirectoryThatZaviCfgMovesIsWatchedFromThen) {
    fake.script = {
        change(100, 1, "ZAVI.CFG",
               [&] {
                   Board board = sampleBoard();
                   board.workDirectory = "work2";
                   layOutBoard(board, fake.root());
               }),
        endRequest(5000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.watchedDirectories,
              (std::vector<std::vector<std::string>>{{canonical("work"), canonical("bin")},
                                                     {canonical("work2"), canonical("bin")}}));
}

TEST_F(WatchTest, AFirstPassThatFailsEndsTheProgram) {
    fake.lockedUntil["SFWHOSON.DAT"] = 100000;
    fake.script = {change(100, 0, "SFWHOSON.DAT")};
    EXPECT_EQ(runWatch(), kWebFailed);
    EXPECT_FALSE(fake.exists("who.html"));
    EXPECT_EQ(fake.next, 0u);
}

// ---- The real program --------------------------------------------------------

// Waits until `condition` holds; false after `timeout`.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::optional<bool> nodeOneHasACaller(const fs::path& document) {
    try {
        return json::parse(readFileBytes(document).value_or(""))["nodes"][0]["caller"].get<bool>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

TEST(WatchProcess, ARewrittenStatusFileReachesTheFilesWithinTwoSecondsAndASignalEndsIt) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        TemporaryRoot root;
        Board board = sampleBoard();
        board.hostDirectory = "host";
        const fs::path config = layOutBoard(board, root.path());
        const fs::path page = root.path() / "who.html";
        const fs::path document = root.path() / "who.json";
        BackgroundProgram program(
            ProgramRun{{builtProgram("zavi-web").string(), "--watch", "--config", config.string(),
                        "--html", page.string(), "--json", document.string()},
                       (root.path() / "host").string(),
                       {}});
        ASSERT_TRUE(waitUntil([&] { return nodeOneHasACaller(document) == true; },
                              std::chrono::seconds(10)))
            << program.errorsSoFar();

        // The host rewrites its status file in place: node 1's caller has gone.
        BoardNode free = emptyNode();
        const auto rewritten = std::chrono::steady_clock::now();
        writeFileBytes(root.path() / "work" / "SFWHOSON.DAT",
                       statusRecordBytes(free) + statusRecordBytes(free));
        EXPECT_TRUE(waitUntil([&] { return nodeOneHasACaller(document) == false; },
                              std::chrono::seconds(2)));
        EXPECT_LT(std::chrono::steady_clock::now() - rewritten, std::chrono::seconds(2));
        EXPECT_NE(readFileBytes(page).value_or("").find("No caller this node"), std::string::npos);

        program.signal(signal);
        const std::optional<ProgramOutcome> outcome = program.waitForExit(std::chrono::seconds(5));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->exitCode, 0);
        EXPECT_EQ(outcome->errors, "");
    }
}

}  // namespace
}  // namespace zavi::testing
