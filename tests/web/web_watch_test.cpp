// zavi-web --watch: which changes lead to a pass and when (in-process, on a
// scripted watch and the double's clock), what a failed pass leaves, a lost
// watch, a work directory that ZAVI.CFG moves; and the real program on the
// real file system, ended by SIGTERM and SIGINT.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"
#include "web/web_command.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

WatchHappening change(long at, std::size_t directory, std::string name,
                      std::function<void()> before = {}, ChangeKind kind = ChangeKind::kChanged) {
    return WatchHappening{at, WatchedChange{directory, std::move(name), kind}, false, false,
                          std::move(before)};
}

// A write to ZAVI.CFG (directory 1) as the watch reports it.
WatchHappening configWrite(long at, ChangeKind kind, std::function<void()> before = {}) {
    return change(at, 1, "ZAVI.CFG", std::move(before), kind);
}

// Something done at a moment without anything the watch sees.
WatchHappening meanwhile(long at, std::function<void()> done) {
    return WatchHappening{at, std::nullopt, false, false, std::move(done)};
}

WatchHappening endRequest(long at) {
    return WatchHappening{at, std::nullopt, true, false, {}};
}

WatchHappening lostWatch(long at, std::function<void()> before) {
    return WatchHappening{at, std::nullopt, false, true, std::move(before)};
}

// The moments of the double's clock at which a file operation on a file whose
// path ends in `name` came, as the journal has them.
std::vector<long> momentsOf(const FakePlatform& fake, FileOperationKind kind,
                            std::string_view name) {
    std::vector<long> moments;
    for (const Event& event : fake.eventsOf(Event::Kind::kFile)) {
        if (event.file.kind == kind && std::string_view(event.file.path).ends_with(name)) {
            moments.push_back(event.at);
        }
    }
    return moments;
}

// When a pass began: ZAVI.CFG asked to open.
std::vector<long> passes(const FakePlatform& fake) {
    return momentsOf(fake, FileOperationKind::kOpenRead, "ZAVI.CFG");
}

// When the page was replaced.
std::vector<long> pageWrites(const FakePlatform& fake) {
    return momentsOf(fake, FileOperationKind::kReplace, "who.html");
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
    // Watches follow the script on the double's clock.
    void SetUp() override {
        layOutBoard(sampleBoard(), fake.root());
        fake.watchScripted = true;
    }

    int runWatch() {
        return runWebCommand(fake, fake,
                             {"--watch", "--config", fake.path("bin/ZAVI.CFG"), "--html",
                              fake.path("who.html"), "--json", fake.path("who.json")});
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

    FakePlatform fake;
};

TEST_F(WatchTest, ChangesOfTheHostsFilesLeadToPassesAtMostOnceASecond) {
    fake.watchScript = {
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
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 1000, 3000, 4000, 7000, 9000, 11000}));
    EXPECT_EQ(fake.watchedDirectories,
              (std::vector<std::vector<std::string>>{{canonical("work"), canonical("bin")}}));
    EXPECT_EQ(fake.standardError, "");
}

TEST_F(WatchTest, ARequestToEndEndsAtOnceEvenWithChangesGathered) {
    fake.watchScript = {change(2000, 0, "SFWHOSON.DAT"), change(2400, 0, "SFWHOSON.DAT"),
                        endRequest(2500)};
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 2000}));
}

// A pass that fails (the host holds its status file locked for longer than
// the attempts last) is told once; the last good files stay; the pass is
// tried again on its own, without another change, and the one that
// succeeds says so.
TEST_F(WatchTest, AFailedPassIsTriedAgainOnItsOwnUntilOneSucceeds) {
    std::optional<std::string> firstPage;
    std::optional<std::string> pageWhileFailing;
    fake.watchScript = {
        change(100, 0, "SFWHOSON.DAT",
               [&] {
                   firstPage = fake.readFile("who.html");
                   freeNodeOne();
                   fake.lockedUntil["SFWHOSON.DAT"] = 20000;
               }),
        meanwhile(15000, [&] { pageWhileFailing = fake.readFile("who.html"); }),
        endRequest(50000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.standardError,
              "zavi-web: " + fake.path("work/SFWHOSON.DAT") +
                  ": cannot be opened in 7 attempts: Locked by another program\n"
                  "zavi-web: the files stay as the last good pass left them; trying again in a "
                  "second, then less often, up to once a minute\n"
                  "zavi-web: recovered: a pass succeeded after 3 that failed; the files are "
                  "current again\n");
    ASSERT_TRUE(firstPage);
    EXPECT_EQ(pageWhileFailing, firstPage);
    // Each failed pass takes the generator's seven attempts, half a second
    // apart (3.5 s on the double's clock); the next starts a second after
    // the first failed, two after the second, four after the third, and
    // finds the lock gone at its fourth attempt.
    // (ZAVI.CFG is read twice at 0: for the directories to watch, then by
    // the first pass.)
    EXPECT_EQ(passes(fake), (std::vector<long>{0, 0, 1000, 5500, 11000, 18500}));
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 20000}));
    EXPECT_EQ(document()["nodes"][0]["caller"], false);
}

// The tries come less and less often, up to once a minute; a failure that
// stays the same is not told again.
TEST_F(WatchTest, TriesComeLessOftenUpToOnceAMinute) {
    fake.watchScript = {
        change(100, 0, "SFUSERS.DAT", [&] { fake.failOpens["SFUSERS.DAT"] = 1000; }),
        meanwhile(200000, [&] { fake.failOpens.clear(); }),
        endRequest(250000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(passes(fake), (std::vector<long>{0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 64000,
                                               124000, 184000, 244000}));
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 244000}));
    EXPECT_EQ(fake.standardError,
              "zavi-web: " + fake.path("work/SFUSERS.DAT") +
                  ": cannot be opened: Input/output error\n"
                  "zavi-web: the files stay as the last good pass left them; trying again in a "
                  "second, then less often, up to once a minute\n"
                  "zavi-web: recovered: a pass succeeded after 9 that failed; the files are "
                  "current again\n");
}

// Without any change the files are written again once a minute, so that
// their time says the watch is running.
TEST_F(WatchTest, WithoutChangesTheFilesAreWrittenOnceAMinute) {
    fake.watchScript = {change(90000, 0, "ZAVI.ERR"), endRequest(130000)};
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 60000, 120000}));
    EXPECT_EQ(fake.standardError, "");
}

// ZAVI.CFG rewritten in place, as an editor does: emptied, written in
// parts, closed. The pass waits for the close, never reading the file
// half-written; a writer that stops without closing its file is read after
// half a second of quiet, one that never stops two seconds after it began.
TEST_F(WatchTest, AFileStillBeingWrittenIsReadOnlyOnceItIsClosedOrQuiet) {
    const std::string config = fake.readFile("bin/ZAVI.CFG").value_or("");
    // The first `bytes` of ZAVI.CFG with node 2's text changed to `text`.
    auto writeConfig = [&](std::size_t bytes, std::string text = "Free for a caller") {
        return [&, bytes, text] {
            std::string changed = config;
            changed.replace(changed.find("Free for a caller"), 17, text);
            fake.writeFile("bin/ZAVI.CFG", changed.substr(0, bytes + text.size() - 17));
        };
    };
    fake.watchScript = {
        // Emptied at 2000, written bit by bit, closed at 2700.
        configWrite(2000, ChangeKind::kWriting, writeConfig(0)),
        configWrite(2300, ChangeKind::kWriting, writeConfig(config.size() / 2)),
        configWrite(2650, ChangeKind::kWriting, writeConfig(config.size(), "Back at nine")),
        configWrite(2700, ChangeKind::kClosedAfterWriting),
        // A writer that stops without closing.
        configWrite(5000, ChangeKind::kWriting, writeConfig(config.size(), "Back at ten")),
        // One that keeps writing.
        configWrite(10000, ChangeKind::kWriting),
        configWrite(10400, ChangeKind::kWriting),
        configWrite(10800, ChangeKind::kWriting),
        configWrite(11200, ChangeKind::kWriting),
        configWrite(11600, ChangeKind::kWriting),
        configWrite(12000, ChangeKind::kWriting),
        configWrite(12400, ChangeKind::kWriting),
        endRequest(20000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.standardError, "");
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 2700, 5500, 12000, 13000}));
    EXPECT_EQ(document()["nodes"][1]["text"], "Back at ten");
}

// ZAVI.CFG cut before its node count and left so by its writer for longer
// than the half second of quiet after which a file open for writing counts
// as whole: the pass that reads it writes nothing and says nothing, and the
// pass a second later, once the writer has finished, writes the files.
TEST_F(WatchTest, AnUnfinishedZaviCfgIsReadAgainUntilWholeAndNeverShown) {
    const std::string config = fake.readFile("bin/ZAVI.CFG").value_or("");
    const std::string cut = config.substr(0, config.find("\r\n", config.find("\r\n") + 2) + 2);
    std::vector<std::optional<std::string>> documents;
    fake.watchScript = {
        configWrite(2000, ChangeKind::kWriting, [&] { fake.writeFile("bin/ZAVI.CFG", cut); }),
        meanwhile(3200, [&] { documents.push_back(fake.readFile("who.json")); }),
        configWrite(3800, ChangeKind::kWriting, [&] { fake.writeFile("bin/ZAVI.CFG", config); }),
        configWrite(3850, ChangeKind::kClosedAfterWriting),
        endRequest(10000),
    };
    const std::optional<std::string> firstDocument = fake.readFile("who.json");
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.standardError, "");
    // Read at 2500 (half a second of quiet) and 3500, unfinished both times;
    // at 4500 whole.
    EXPECT_EQ(passes(fake), (std::vector<long>{0, 0, 2500, 3500, 4500}));
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 4500}));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_NE(documents[0], std::nullopt);
    EXPECT_EQ(document()["nodes"].size(), 2u);
}

// One that stays unfinished (its last line end is missing) is told after ten
// seconds of tries, a second apart, as a failed pass: tried again less
// often from then on, and the pass that finds it whole says so.
TEST_F(WatchTest, AZaviCfgThatStaysUnfinishedIsToldAfterTenSeconds) {
    const std::string config = fake.readFile("bin/ZAVI.CFG").value_or("");
    fake.watchScript = {
        configWrite(2000, ChangeKind::kClosedAfterWriting,
                    [&] { fake.writeFile("bin/ZAVI.CFG", config.substr(0, config.size() - 2)); }),
        configWrite(30000, ChangeKind::kClosedAfterWriting,
                    [&] { fake.writeFile("bin/ZAVI.CFG", config); }),
        endRequest(40000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(passes(fake),
              (std::vector<long>{0, 0, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000,
                                 12000, 13000, 15000, 19000, 27000, 30000}));
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 30000}));
    EXPECT_EQ(fake.standardError,
              "zavi-web: " + fake.path("bin/ZAVI.CFG") +
                  ": unfinished: the 17 lines of its 2 nodes do not all end with a line end; "
                  "nothing is made from it until they do\n"
                  "zavi-web: the files stay as the last good pass left them; trying again in a "
                  "second, then less often, up to once a minute\n"
                  "zavi-web: recovered: a pass succeeded after 5 that failed; the files are "
                  "current again\n");
}

// The first pass waits for an unfinished ZAVI.CFG in the same way; once
// finished, it is the first pass.
TEST_F(WatchTest, TheFirstPassWaitsForAnUnfinishedZaviCfg) {
    const std::string config = fake.readFile("bin/ZAVI.CFG").value_or("");
    fake.writeFile("bin/ZAVI.CFG", config.substr(0, config.size() / 2));
    fake.watchScript = {
        meanwhile(3500, [&] { fake.writeFile("bin/ZAVI.CFG", config); }),
        endRequest(10000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    EXPECT_EQ(fake.standardError, "");
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{4000}));
}

TEST_F(WatchTest, ALostWatchIsMadeAgainAndTheFilesAreWrittenAtOnce) {
    fake.watchScript = {
        // The directory goes; the next two attempts to watch it fail, the third holds.
        lostWatch(100, [&] { fake.failingWatches = 2; }),
        endRequest(10000),
    };
    EXPECT_EQ(runWatch(), kWebDone);
    // A second of waiting after the loss and after each failed attempt.
    EXPECT_EQ(pageWrites(fake), (std::vector<long>{0, 3100}));
    EXPECT_EQ(fake.watchedDirectories.size(), 2u);
    const std::string directories = canonical("work") + " and " + canonical("bin");
    EXPECT_EQ(fake.standardError,
              "zavi-web: lost the watch of " + directories +
                  " (one was removed or moved away); trying again every second\n"
                  "zavi-web: watching " +
                  directories + " again\n");
}

TEST_F(WatchTest, AWorkDirectoryThatZaviCfgMovesIsWatchedFromThen) {
    fake.watchScript = {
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
    fake.watchScript = {change(100, 0, "SFWHOSON.DAT")};
    EXPECT_EQ(runWatch(), kWebFailed);
    EXPECT_FALSE(fake.exists("who.html"));
    EXPECT_EQ(fake.nextHappening, 0u);
}

// ---- The real program --------------------------------------------------------

std::optional<bool> nodeOneHasACaller(const fs::path& document) {
    try {
        return json::parse(readFileBytes(document).value_or(""))["nodes"][0]["caller"].get<bool>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// How soon a change is written is the watch's plan, shown on the double
// above (WatchTest); here the real program shows that a change reaches the
// files at all, and how it ends.
TEST(WatchProcess, ARewrittenStatusFileReachesTheFilesAndASignalEndsIt) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        ScratchDirectory root;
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
        writeFileBytes(root.path() / "work" / "SFWHOSON.DAT",
                       statusRecordBytes(free) + statusRecordBytes(free));
        EXPECT_TRUE(waitUntil([&] { return nodeOneHasACaller(document) == false; },
                              std::chrono::seconds(10)))
            << program.errorsSoFar();
        EXPECT_NE(readFileBytes(page).value_or("").find("No caller this node"), std::string::npos);

        program.signal(signal);
        const std::optional<ProgramOutcome> outcome = program.waitForExit(std::chrono::seconds(5));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->exitCode, 0);
        EXPECT_EQ(outcome->errors, "");
    }
}

// The real program on a board below `root`, writing who.html and who.json
// in `site`.
BackgroundProgram watchBoard(const fs::path& root, const fs::path& site) {
    Board board = sampleBoard();
    board.hostDirectory = "host";
    const fs::path config = layOutBoard(board, root);
    fs::create_directories(site);
    return BackgroundProgram(
        ProgramRun{{builtProgram("zavi-web").string(), "--watch", "--config", config.string(),
                    "--html", (site / "who.html").string(), "--json", (site / "who.json").string()},
                   (root / "host").string(),
                   {}});
}

// Node 2's text in the document, or nothing when it cannot be read.
std::optional<std::string> nodeTwoText(const fs::path& document) {
    try {
        return json::parse(readFileBytes(document).value_or(""))["nodes"][1]["text"]
            .get<std::string>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Waits until the first pass of `program` has written node 2's text, then
// more than a second, so that a change is written at once.
void waitForTheFirstPass(const BackgroundProgram& program, const fs::path& site) {
    ASSERT_TRUE(waitUntil([&] { return nodeTwoText(site / "who.json") == "Free for a caller"; },
                          std::chrono::seconds(10)))
        << program.errorsSoFar();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

// ZAVI.CFG below `root` as it is, with node 2's text changed to "Back at nine".
std::string configBackAtNine(const fs::path& root) {
    std::string text = readFileBytes(root / "bin" / "ZAVI.CFG").value_or("");
    text.replace(text.find("Free for a caller"), 17, "Back at nine");
    return text;
}

// Ends `program` with SIGTERM: exit status 0, and nothing said.
void expectQuietEnd(BackgroundProgram& program) {
    program.signal(SIGTERM);
    const std::optional<ProgramOutcome> outcome = program.waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitCode, 0);
    EXPECT_EQ(outcome->errors, "");
}

// An editor writes ZAVI.CFG anew in place: it empties the file, pauses,
// writes half of it, pauses, writes the rest and closes it. The watch reads
// it once it is closed: the next page is the right one, and nothing is said
// (a pass that read the empty file would look for the host's files in a
// work directory of a blank, and say that it cannot find them).
TEST(WatchProcess, ZaviCfgRewrittenInPlaceShowsTheRightPageAndNothingIsSaid) {
    ScratchDirectory root;
    const fs::path site = root.path() / "site";
    BackgroundProgram program = watchBoard(root.path(), site);
    ASSERT_NO_FATAL_FAILURE(waitForTheFirstPass(program, site));

    const fs::path config = root.path() / "bin" / "ZAVI.CFG";
    const std::string text = configBackAtNine(root.path());
    std::FILE* file = std::fopen(config.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(file), 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::fwrite(text.data(), 1, text.size() / 2, file);
    std::fflush(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::fwrite(text.data() + text.size() / 2, 1, text.size() - text.size() / 2, file);
    std::fclose(file);

    EXPECT_TRUE(waitUntil([&] { return nodeTwoText(site / "who.json") == "Back at nine"; },
                          std::chrono::seconds(10)));
    expectQuietEnd(program);
}

// A writer cuts ZAVI.CFG before its node count and holds it open, unwritten,
// for 0.8 s before it writes the rest: no page of that one node is ever
// published, and nothing is said.
TEST(WatchProcess, AZaviCfgHeldOpenHalfWrittenIsNeverPublished) {
    ScratchDirectory root;
    const fs::path site = root.path() / "site";
    BackgroundProgram program = watchBoard(root.path(), site);
    ASSERT_NO_FATAL_FAILURE(waitForTheFirstPass(program, site));

    const fs::path config = root.path() / "bin" / "ZAVI.CFG";
    const std::string text = configBackAtNine(root.path());
    const std::size_t beforeNodeCount = text.find("\r\n", text.find("\r\n") + 2) + 2;
    std::FILE* file = std::fopen(config.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(file), 0), 0);
    std::fwrite(text.data(), 1, beforeNodeCount, file);
    std::fflush(file);
    // Every document written meanwhile: a node count, as it is read.
    std::vector<std::size_t> nodeCounts;
    const auto heldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < heldUntil) {
        try {
            nodeCounts.push_back(
                json::parse(readFileBytes(site / "who.json").value_or(""))["nodes"].size());
        } catch (const json::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fwrite(text.data() + beforeNodeCount, 1, text.size() - beforeNodeCount, file);
    std::fclose(file);

    EXPECT_TRUE(waitUntil(
        [&] {
            try {
                nodeCounts.push_back(
                    json::parse(readFileBytes(site / "who.json").value_or(""))["nodes"].size());
            } catch (const json::exception&) {
            }
            return nodeTwoText(site / "who.json") == "Back at nine";
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(std::count(nodeCounts.begin(), nodeCounts.end(), 2u),
              static_cast<std::ptrdiff_t>(nodeCounts.size()));
    expectQuietEnd(program);
}

// A pass that cannot write the page (its directory has gone) is tried again
// on its own: once the directory is back, the files are written without any
// further change of the host's, and standard error says so.
TEST(WatchProcess, AFailedPassIsTriedAgainUntilTheFilesAreWritten) {
    ScratchDirectory root;
    const fs::path site = root.path() / "site";
    BackgroundProgram program = watchBoard(root.path(), site);
    ASSERT_TRUE(waitUntil([&] { return nodeOneHasACaller(site / "who.json") == true; },
                          std::chrono::seconds(10)))
        << program.errorsSoFar();
    fs::remove_all(site);
    BoardNode free = emptyNode();
    writeFileBytes(root.path() / "work" / "SFWHOSON.DAT",
                   statusRecordBytes(free) + statusRecordBytes(free));
    ASSERT_TRUE(
        waitUntil([&] { return program.errorsSoFar().find("trying again") != std::string::npos; },
                  std::chrono::seconds(10)))
        << program.errorsSoFar();
    fs::create_directories(site);
    EXPECT_TRUE(waitUntil([&] { return nodeOneHasACaller(site / "who.json") == false; },
                          std::chrono::seconds(20)))
        << program.errorsSoFar();
    program.signal(SIGTERM);
    const std::optional<ProgramOutcome> outcome = program.waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitCode, 0);
    const std::string cannotBeWritten = ": cannot be written: No such file or directory\n";
    EXPECT_TRUE(std::regex_match(
        outcome->errors,
        std::regex("zavi-web: " + (site / "who.html").string() + cannotBeWritten +
                   "zavi-web: " + (site / "who.json").string() + cannotBeWritten +
                   "zavi-web: the files stay as the last good pass left them; trying again in a "
                   "second, then less often, up to once a minute\n"
                   "zavi-web: recovered: a pass succeeded after [0-9]+ that failed; the files are "
                   "current again\n")))
        << outcome->errors;
}

}  // namespace
}  // namespace zavi::testing
