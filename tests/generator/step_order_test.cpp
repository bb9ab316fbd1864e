// The order of the steps inside one run, read from a journal of everything
// the run does to its files, its screen, its speaker and its clock: where a
// row reads its configuration pair and its speed file among its progress
// messages, and how a good and a failed run end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "generator/progress_screen.h"
#include "generator/run.h"
#include "generator/run_context.h"
#include "platform/ansi.h"
#include "platform/byte_source.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/screen_checks.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

// The double's journal told as the steps below read it: "open NAME" for an
// open for reading that succeeded, "create NAME" (an open for writing that
// empties the file) and "append NAME" for one for writing, "read NAME" once
// for a stretch of reads of a file with nothing else between, "write
// NAME|bytes" for every write, "close NAME", "screen|bytes|step pane|node
// pane" for every write to standard output (the bytes, then what the
// progress screen's panes show after it), "tone HERTZ" and "sleep
// MILLISECONDS".
struct Steps {
    explicit Steps(const FakePlatform& platform) {
        VtScreen screen;
        for (const Event& event : platform.journal) {
            const std::string name = fileName(event.file.path);
            switch (event.kind) {
                case Event::Kind::kStdout: {
                    screen.feed(crlf(event.bytes));
                    const Panes panes = panesOf(screen);
                    journal.push_back("screen|" + event.bytes + "|" + panes.step + "|" +
                                      panes.node);
                    break;
                }
                case Event::Kind::kTone:
                    journal.push_back("tone " + std::to_string(event.hertz));
                    break;
                case Event::Kind::kSleep:
                    journal.push_back("sleep " + std::to_string(event.milliseconds));
                    break;
                case Event::Kind::kFile:
                    switch (event.file.kind) {
                        case FileOperationKind::kOpenRead:
                            if (!event.failed) {
                                journal.push_back("open " + name);
                            }
                            break;
                        case FileOperationKind::kOpenWrite:
                            if (!event.failed) {
                                journal.push_back((event.appends ? "append " : "create ") + name);
                            }
                            break;
                        case FileOperationKind::kRead:
                            if (journal.empty() || journal.back() != "read " + name) {
                                journal.push_back("read " + name);
                            }
                            break;
                        case FileOperationKind::kWrite:
                            journal.push_back("write " + name + "|" + event.bytes);
                            break;
                        case FileOperationKind::kClose:
                            journal.push_back("close " + name);
                            break;
                        default:  // the steps below look at no other operation
                            break;
                    }
                    break;
            }
        }
    }

    // True when `event` is the one `prefix` asks for: it begins with the
    // prefix, or, for the screen, which sends each update with one write,
    // is a write to the screen whose bytes or panes hold the text after
    // "screen|".
    static bool matches(std::string_view event, std::string_view prefix) {
        constexpr std::string_view kScreen = "screen|";
        if (prefix.starts_with(kScreen) && event.starts_with(kScreen)) {
            return event.substr(kScreen.size()).find(prefix.substr(kScreen.size())) !=
                   std::string_view::npos;
        }
        return event.starts_with(prefix);
    }

    // The first event at or after `from` that `prefix` matches; the end of
    // the journal (and a failure) when there is none.
    std::size_t find(std::string_view prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < journal.size(); ++i) {
            if (matches(journal[i], prefix)) {
                return i;
            }
        }
        ADD_FAILURE() << "no event \"" << prefix << "\" from event " << from << " on";
        return journal.size();
    }
    // How many events in [from, to) `prefix` matches.
    std::size_t count(std::string_view prefix, std::size_t from, std::size_t to) const {
        std::size_t found = 0;
        for (std::size_t i = from; i < to && i < journal.size(); ++i) {
            found += matches(journal[i], prefix) ? 1 : 0;
        }
        return found;
    }

    std::vector<std::string> journal;
};

class StepOrderTest : public ::testing::Test {
  protected:
    // Node 1 has a caller, node 2 none; the program runs on node 1, and so
    // writes node 1's speed file (9600) before the rows.
    StepOrderTest() : board(twoNodeBoard()) {}

    // ZAVI.CFG is read through a buffer of whole blocks. With each node's
    // pair at the start of a block, reading the pair shows as a read of the
    // file.
    int run() {
        padPairsToBlocks(board, platform.root(), kByteSourceBufferSize);
        layOutBoard(board, platform.root());
        platform.workingDirectory = platform.path(board.hostDirectory);
        // Every update of the screen goes out, those of the rows too.
        platform.steadyClockStep = kRowFrameMilliseconds;
        RunContext context = newRunContext(platform, {});
        return runGenerator(context, platform);
    }

    Board board;
    FakePlatform platform;
};

TEST_F(StepOrderTest, ACallerRowReadsItsPairAfterTheNodeMessageAndItsSpeedFileAfterThat) {
    ASSERT_EQ(run(), 0);
    const Steps p(platform);

    const std::size_t titles = p.find("write SFNOD1.CLR| \033[");  // the column titles
    const std::size_t nodeMessage = p.find("screen|Writing results for Node 1.", titles);
    const std::size_t readingSpeed = p.find("screen|Reading ZAVI1.DAT.", nodeMessage);
    const std::size_t speedFile = p.find("open ZAVI1.DAT", readingSpeed);
    const std::size_t secOrTimes = p.find("screen|Checking Sec or Times.", speedFile);

    EXPECT_EQ(p.count("read ZAVI.CFG", titles, nodeMessage), 0u);
    EXPECT_EQ(p.count("read ZAVI.CFG", nodeMessage, readingSpeed), 1u);
    EXPECT_EQ(p.count("open ZAVI1.DAT", titles, readingSpeed), 0u);

    // The row's elements, in their order, after everything the row reads.
    const std::size_t name = p.find("write SFNOD1.BBS| Ann Example ", secOrTimes);
    const std::size_t city = p.find("write SFNOD1.BBS| Springfield ", name);
    const std::size_t activity = p.find("write SFNOD1.BBS| In a Door", city);
    const std::size_t node = p.find("write SFNOD1.BBS|  1", activity);
    const std::size_t speed = p.find("write SFNOD1.BBS|  9600 ", node);
    EXPECT_EQ(p.count("read ZAVI.CFG", readingSpeed, speed + 1), 0u);
    EXPECT_EQ(p.count("open ZAVI", secOrTimes, speed + 1), 0u);
}

TEST_F(StepOrderTest, ANoCallerRowReadsItsPairAfterTheNodeMessageAndBeforeItsFirstText) {
    ASSERT_EQ(run(), 0);
    const Steps p(platform);

    const std::size_t nodeMessage = p.find("screen|Writing results for Node 2.");
    const std::size_t firstText = p.find("write SFNOD1.BBS| No caller this node  ", nodeMessage);
    const std::size_t rowEnd = p.find("write SFNOD1.CLR|", p.find("write SFNOD1.BBS|  2\r\n"));

    EXPECT_EQ(p.count("read ZAVI.CFG", nodeMessage, firstText), 1u);
    EXPECT_EQ(p.count("read ZAVI.CFG", firstText, rowEnd + 1), 0u);
    EXPECT_EQ(p.count("open ZAVI", nodeMessage, rowEnd + 1), 0u);  // no speed file
    const std::size_t noCallerMessage = p.find("screen|Writing no caller msg.", nodeMessage);
    EXPECT_EQ(p.count("read ZAVI.CFG", nodeMessage, noCallerMessage), 1u);
    EXPECT_LT(noCallerMessage, p.find("write SFNOD1.BBS| Free line", firstText));
}

TEST_F(StepOrderTest, AGoodRunClosesTheBulletinsThenBeepsThenClosesTheRestThenSaysDone) {
    ASSERT_EQ(run(), 0);
    const Steps p(platform);

    const std::size_t message = p.find("screen|Writing SFNOD1.BBS/CLR");
    const std::size_t plainClosed = p.find("close SFNOD1.BBS", message);
    const std::size_t colourClosed = p.find("close SFNOD1.CLR", message);
    const std::size_t doneAttribute =
        p.find("screen|" + ansi::pcAttribute(kDoneAttribute), std::max(plainClosed, colourClosed));
    const std::size_t beep = p.find("tone 4000", doneAttribute);
    const std::size_t done = p.find("screen|Done!", beep);

    for (const char* file : {"close SFUSERS.DAT", "close SFWHOSON.DAT", "close ZAVI.CFG"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(p.count(file, 0, beep), 0u);
        EXPECT_EQ(p.count(file, beep, done), 1u);
    }
    EXPECT_EQ(p.count("write SFNOD1", plainClosed, p.journal.size()), 0u);
    EXPECT_EQ(p.count("tone", 0, p.journal.size()), 1u);
}

TEST_F(StepOrderTest, AFailedRunClosesItsFilesBeepsAfterTheLogFailureAndWaitsBeforeTheEntry) {
    // A work directory that does not exist: error 04, and its log cannot be
    // opened either, so error 09 goes beside the program first.
    board.workDirectoryText = platform.path("missing");
    ASSERT_EQ(run(), 255);
    const Steps p(platform);

    const std::size_t processing = p.find("screen|ZAVI ERROR PROCESSING!");
    const std::size_t configClosed = p.find("close ZAVI.CFG", processing);
    const std::size_t restore = p.find("screen|\n\n\n\n\n\n\n", configClosed);
    const std::size_t firstFailure = p.find("screen|Your ZAVI.CFG must not be correct", restore);
    const std::size_t beep = p.find("tone 40", firstFailure);
    EXPECT_EQ(p.find("tone 25", beep), beep + 1);
    const std::size_t fatal09 = p.find("screen|\nZAVI !FATAL! ERROR 09.\n", beep);
    const std::size_t entry09 = p.find("write ZAVI.ERR|", fatal09);
    EXPECT_NE(p.journal[entry09].find("Error 09 = "), std::string::npos);
    const std::size_t fatal04 = p.find("screen|\nZAVI !FATAL! ERROR 04.\n", entry09);
    const std::size_t review = p.find("screen|Please review ", fatal04);
    const std::size_t wait = p.find("sleep 3000", review);
    const std::size_t entry04 = p.find("write ZAVI.ERR|", wait);
    EXPECT_NE(p.journal[entry04].find("Error 04 = "), std::string::npos);
    EXPECT_EQ(p.count("tone", 0, p.journal.size()), 2u);
    EXPECT_EQ(p.count("sleep", 0, p.journal.size()), 1u);
    EXPECT_EQ(p.find("close ZAVI.ERR", entry04), p.journal.size() - 1);
}

// A failure while the rows are written (node 2's pair of ZAVI.CFG cannot be
// read: error 12) finds every file of the run open. They are closed after
// the step message and before the screen is restored, the bulletins first,
// and what the bulletins held in their buffers reaches the disk.
TEST_F(StepOrderTest, AFailureClosesEveryOpenFileBulletinsFirstBeforeTheAccount) {
    platform.readPlans["ZAVI.CFG"] =
        ReadPlan{.failingByte = 2 * kByteSourceBufferSize};  // node 2's pair
    ASSERT_EQ(run(), 255);
    const Steps p(platform);

    const std::size_t processing = p.find("screen|ZAVI ERROR PROCESSING!");
    const std::size_t restore = p.find("screen|\n\n\n\n\n\n\n", processing);
    std::size_t closed = processing;
    for (const char* file : {"close SFNOD1.BBS", "close SFNOD1.CLR", "close ZAVI.CFG",
                             "close SFUSERS.DAT", "close SFWHOSON.DAT"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(p.count(file, 0, processing), 0u);
        closed = p.find(file, closed);
        EXPECT_LT(closed, restore);
    }
    const std::optional<std::string> plain = platform.readFile("display/SFNOD1.BBS");
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->find("Ann Example"), std::string::npos);
    EXPECT_EQ(plain->find("Free line"), std::string::npos);
}

}  // namespace
}  // namespace zavi::testing
