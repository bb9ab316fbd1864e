// The progress screen after every update of a whole run on a board of 50
// nodes, cell for cell and with its cursor: on a terminal (each write read
// back through libvterm) and in the DOS console's text buffer (the double's),
// against the screen as the generator has always drawn it, each update's pane
// cleared and written whole. The screen sends only what changed; these runs
// hold it to showing, after each update it sends, what that drawing shows.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "generator/progress_screen.h"
#include "generator/run.h"
#include "generator/run_context.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/screen_checks.h"
#include "support/test_files.h"
#include "support/vt_screen.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

constexpr int kNodes = 50;

// Callers on most nodes; a few free; two callers whose speed files are
// missing, so that the rows write texts on the console between updates.
bool hasCaller(int node) {
    return node % 7 != 3 && node % 11 != 5;
}
bool speedFileMissing(int node) {
    return node == 9 || node == 40;
}

Board fiftyNodes() {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome", 99, 1234)};
    for (int node = 1; node <= kNodes; ++node) {
        if (!hasCaller(node)) {
            board.nodes.push_back(emptyNode("Free line " + std::to_string(node)));
        } else if (speedFileMissing(node)) {
            board.nodes.push_back(
                callerNode(static_cast<std::int16_t>(node % 2), 'D', std::nullopt));
        } else {
            board.nodes.push_back(
                callerNode(static_cast<std::int16_t>(node % 2), 'T', "2400 \r\n"));
        }
    }
    return board;
}

// One update of the screen, as a run makes them.
struct Update {
    enum class Kind { kSetUp, kStep, kNode, kText, kDonePane, kDone, kRestore };
    Kind kind;
    std::string text{};  // kStep: the message; kText: the text
    int node = 0;        // kNode
    bool inRows = false;
};

// The updates of a good run on fiftyNodes(), in their order.
std::vector<Update> updatesOfTheRun(const FakePlatform& platform) {
    using Kind = Update::Kind;
    std::vector<Update> updates = {{Kind::kSetUp}};
    for (const char* step :
         {"Opening ZAVI.CFG file.", "Reading ZAVI.CFG file.", "Opening SFDOORS.DAT file.",
          "Reading SFDOORS.DAT file.", "Creating ZAVI1.DAT file.", "Writing ZAVI1.DAT file.",
          "Opening DAT files.", "Checking for Clear flag.", "Writing display header.",
          "Checking Sec or Times."}) {
        updates.push_back({Kind::kStep, step});
    }
    const auto row = [&](Update update) {
        update.inRows = true;
        updates.push_back(update);
    };
    for (int node = 1; node <= kNodes; ++node) {
        const std::string number = std::to_string(node);
        row({Kind::kStep, "Reading..."});
        if (!hasCaller(node)) {
            row({Kind::kNode, "", node});
            row({Kind::kStep, "Writing no caller msg."});
            continue;
        }
        row({Kind::kStep, "Calculating file position."});
        row({Kind::kStep, "Reading..."});
        row({Kind::kStep, ""});
        row({Kind::kNode, "", node});
        row({Kind::kStep, "Reading ZAVI" + number + ".DAT."});
        if (speedFileMissing(node)) {
            row({Kind::kText,
                 "\n\n\nCannot open " + platform.path("work/ZAVI" + number + ".DAT") + " file.\n"});
            row({Kind::kText, "Error Handled.  Continuing on!\n"});
        }
        row({Kind::kStep, "Checking Sec or Times."});
    }
    for (const char* step :
         {"Writing bottom of display.", "Checking for Pause flag.", "Writing SFNOD1.BBS/CLR"}) {
        updates.push_back({Kind::kStep, step});
    }
    updates.push_back({Kind::kDonePane});
    updates.push_back({Kind::kDone});
    updates.push_back({Kind::kRestore});
    return updates;
}

// What a screen shows: every cell's character and attribute, and the cursor.
struct Shot {
    std::vector<std::string> characters;  // UTF-8, row by row
    std::vector<int> attributes;
    int cursorRow = 0;  // 1-based
    int cursorColumn = 0;
    bool operator==(const Shot&) const = default;
};

Shot shotOf(const VtScreen& screen) {
    Shot shot;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            shot.characters.push_back(screen.text(row, column, column));
            shot.attributes.push_back(screen.pcAttribute(row, column));
        }
    }
    shot.cursorRow = screen.cursorRow();
    shot.cursorColumn = screen.cursorColumn();
    return shot;
}

Shot shotOf(const FakeCellScreen::Frame& frame) {
    Shot shot;
    for (const std::uint16_t cell : frame.cells) {
        shot.characters.push_back(cp437ToUtf8(std::string(1, static_cast<char>(cell & 0xFF))));
        shot.attributes.push_back(cell >> 8);
    }
    shot.cursorRow = frame.cursorRow + 1;
    shot.cursorColumn = frame.cursorColumn + 1;
    return shot;
}

// Where two shots differ first, for a failure's message.
std::string firstDifference(const Shot& shown, const Shot& drawn) {
    for (std::size_t i = 0; i < shown.characters.size(); ++i) {
        if (shown.characters[i] != drawn.characters[i] ||
            shown.attributes[i] != drawn.attributes[i]) {
            return "row " + std::to_string(i / 80 + 1) + ", column " + std::to_string(i % 80 + 1) +
                   ": \"" + shown.characters[i] + "\" in " + std::to_string(shown.attributes[i]) +
                   " where \"" + drawn.characters[i] + "\" in " +
                   std::to_string(drawn.attributes[i]);
        }
    }
    return "the cursor at " + std::to_string(shown.cursorRow) + "," +
           std::to_string(shown.cursorColumn) + " where " + std::to_string(drawn.cursorRow) + "," +
           std::to_string(drawn.cursorColumn);
}

// The screen drawn afresh for each update, as the generator has always drawn
// it: a pane cleared with blanks and its text written from its first column.
class FreshDrawing {
  public:
    Shot draw(const Update& update) {
        using Kind = Update::Kind;
        switch (update.kind) {
            case Kind::kSetUp:
                send(ansi::pcAttribute(std::nullopt) + "\033[H\033[2J");
                send(at(1, 1) + ansi::pcAttribute(0x1F) + std::string(32, ' ') + "φ ZAVI v1.01e φ" +
                     std::string(32, ' '));
                send(at(5, 1) + ansi::pcAttribute(0x47) + " ╓" + repeat("─", 29) +
                     "[ Progress Window ]" + repeat("─", 27) + "╖ ");
                send(at(6, 1) + " ║" + std::string(38, ' ') + "│" + std::string(36, ' ') + "║ ");
                send(at(7, 1) + " ╙" + repeat("─", 38) + "┴" + repeat("─", 36) + "╜ ");
                send(at(6, 4) + ansi::pcAttribute(0x4B) + std::string(34, ' ') + at(6, 4));
                break;
            case Kind::kStep:
                send(at(6, 4) + ansi::pcAttribute(0x4B) + std::string(34, ' ') + at(6, 4) +
                     update.text);
                break;
            case Kind::kNode:
                send(at(6, 43) + ansi::pcAttribute(0x4B) + std::string(35, ' ') + at(6, 43) +
                     "Writing results for Node " + std::to_string(update.node) + "." + at(6, 4));
                break;
            case Kind::kText:
                send(ansi::pcAttribute(std::nullopt) + update.text);
                break;
            case Kind::kDonePane:
                send(at(6, 43) + ansi::pcAttribute(0xCF) + std::string(35, ' ') + at(6, 43));
                break;
            case Kind::kDone:
                send(ansi::pcAttribute(0xCF) + "Done!");
                break;
            case Kind::kRestore:
                send(at(1, 1) + ansi::pcAttribute(std::nullopt) + std::string(10, '\n'));
                break;
        }
        return shotOf(screen_);
    }

  private:
    static std::string at(int row, int column) { return ansi::cursorTo(row, column); }
    void send(const std::string& bytes) { screen_.feed(crlf(bytes)); }
    VtScreen screen_;
};

// Each shot once, where the one before it is not the same.
std::vector<Shot> changes(const std::vector<Shot>& shots) {
    std::vector<Shot> changed;
    for (const Shot& shot : shots) {
        if (changed.empty() || !(changed.back() == shot)) {
            changed.push_back(shot);
        }
    }
    return changed;
}

struct RunCase {
    const char* name;
    bool consoleCells;  // the DOS console's text buffer, not a terminal
    // How far the clock moves at every reading: a frame's time (every
    // update is sent), none (the rows are sent only with a text and at their
    // end), or less than a frame's, so that the rows are sent now and then,
    // held back updates of both panes among them.
    long clockStep;
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressUpdatesTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgressUpdatesTest, EachScreenSentShowsWhatTheUpdateShowsDrawnAfresh) {
    const RunCase& c = GetParam();
    FakePlatform platform;
    platform.consoleCells = c.consoleCells;
    platform.steadyClockStep = c.clockStep;
    layOutBoard(fiftyNodes(), platform.root());
    platform.workingDirectory = platform.path("host");
    RunContext context = newRunContext(platform, {});
    ASSERT_EQ(runGenerator(context, platform), 0) << platform.stdoutBytes;

    std::vector<Shot> sent;
    if (c.consoleCells) {
        EXPECT_EQ(platform.stdoutBytes, "");
        for (const FakeCellScreen::Frame& frame : platform.cells.frames) {
            sent.push_back(shotOf(frame));
        }
    } else {
        VtScreen terminal;
        for (const Event& write : platform.eventsOf(Event::Kind::kStdout)) {
            terminal.feed(crlf(write.bytes));
            sent.push_back(shotOf(terminal));
        }
    }

    // What the screen is to show after each update it sends: after every
    // update; with the clock standing still, in the rows only with a text
    // on the console and at their end; at an uneven pace, after some updates
    // of the rows, in their order.
    const std::vector<Update> updates = updatesOfTheRun(platform);
    FreshDrawing fresh;
    std::vector<Shot> drawn;
    std::vector<Shot> expected;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        drawn.push_back(fresh.draw(updates[i]));
        const bool rowsEnd = updates[i].inRows && !updates[i + 1].inRows;
        if (c.clockStep == kRowFrameMilliseconds || !updates[i].inRows ||
            updates[i].kind == Update::Kind::kText || rowsEnd) {
            expected.push_back(drawn.back());
        }
    }
    expected = changes(expected);

    if (c.clockStep == 0 || c.clockStep == kRowFrameMilliseconds) {
        ASSERT_EQ(sent.size(), expected.size()) << "screens sent";
        for (std::size_t i = 0; i < sent.size(); ++i) {
            ASSERT_EQ(sent[i], expected[i])
                << "screen " << i << ": " << firstDifference(sent[i], expected[i]);
        }
        return;
    }
    // Every screen sent is one the updates drawn afresh show, in their order;
    // more than those outside the rows, fewer than every update's.
    std::size_t at = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        while (at < drawn.size() && !(drawn[at] == sent[i])) {
            ++at;
        }
        ASSERT_LT(at, drawn.size()) << "screen " << i << " is none the updates show in their turn";
    }
    EXPECT_EQ(sent.back(), drawn.back());
    EXPECT_GT(sent.size(), expected.size());
    EXPECT_LT(sent.size(), changes(drawn).size());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ProgressUpdatesTest,
    ::testing::Values(RunCase{"TerminalEveryUpdate", false, kRowFrameMilliseconds},
                      RunCase{"TerminalAtAScreensPace", false, 0},
                      RunCase{"TerminalAtAnUnevenPace", false, 7},
                      RunCase{"TextBufferEveryUpdate", true, kRowFrameMilliseconds},
                      RunCase{"TextBufferAtAScreensPace", true, 0},
                      RunCase{"TextBufferAtAnUnevenPace", true, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// In the rows, the updates held back and the one that sends them: the screen
// sent shows what all of them show drawn afresh, on a terminal and in the
// text buffer. The clock moves on a frame's time only before the updates
// marked so; the others send nothing.
TEST(ProgressHeldUpdatesTest, TheScreenSentShowsEveryUpdateHeldBackAsDrawnAfresh) {
    using Kind = Update::Kind;
    struct Step {
        Update update;
        bool due = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a step message, then the node message sends both",
         {{{Kind::kStep, "Reading..."}}, {{Kind::kNode, "", 5}, true}}},
        {"the node message, then a step message sends both",
         {{{Kind::kNode, "", 6}}, {{Kind::kStep, "Reading ZAVI6.DAT."}, true}}},
        {"a longer message held, a shorter one sent",
         {{{Kind::kStep, "Calculating file position."}}, {{Kind::kStep, "Reading..."}, true}}},
        {"the step pane cleared and the node message held, then sent by the next",
         {{{Kind::kStep, ""}},
          {{Kind::kNode, "", 7}},
          {{Kind::kStep, "Checking Sec or Times."}},
          {{Kind::kNode, "", 123}, true}}},
        {"a text on the console sends what is held before it",
         {{{Kind::kNode, "", 8}},
          {{Kind::kStep, "Reading ZAVI8.DAT."}},
          {{Kind::kText, "\n\n\nCannot open ZAVI8.DAT file.\n"}},
          {{Kind::kStep, "Checking Sec or Times."}},
          {{Kind::kNode, "", 9}, true}}},
        {"nothing held but a node message in the rows' end",
         {{{Kind::kStep, "Reading..."}, true}, {{Kind::kNode, "", 10}}}},
    };
    for (const Case& c : cases) {
        for (const bool cells : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (cells ? ", in the text buffer" : ", on a terminal"));
            FakePlatform platform;
            platform.consoleCells = cells;
            const auto sentCount = [&] {
                return cells ? platform.cells.frames.size()
                             : platform.eventsOf(Event::Kind::kStdout).size();
            };
            VtScreen terminal;
            std::size_t fed = 0;
            const auto lastSent = [&] {
                if (cells) {
                    return shotOf(platform.cells.frames.back());
                }
                const std::vector<Event> writes = platform.eventsOf(Event::Kind::kStdout);
                for (; fed < writes.size(); ++fed) {
                    terminal.feed(crlf(writes[fed].bytes));
                }
                return shotOf(terminal);
            };
            FreshDrawing fresh;
            Shot drawn = fresh.draw({Kind::kSetUp});
            {
                ProgressScreen progress(platform);
                setUpProgressScreen(progress);
                progress.rowsStarted();
                for (const Step& step : c.steps) {
                    SCOPED_TRACE("after " + step.update.text + std::to_string(step.update.node));
                    if (step.due) {
                        platform.virtualMilliseconds += kRowFrameMilliseconds;
                    }
                    const std::size_t before = sentCount();
                    switch (step.update.kind) {
                        case Kind::kStep:
                            progress.stepMessage(step.update.text);
                            break;
                        case Kind::kNode:
                            progress.nodeMessage(step.update.node);
                            break;
                        default:
                            progress.consoleText(step.update.text);
                            break;
                    }
                    drawn = fresh.draw(step.update);
                    const bool sends = step.due || step.update.kind == Kind::kText;
                    ASSERT_EQ(sentCount(), before + (sends ? 1 : 0));
                    if (sends) {
                        const Shot sent = lastSent();
                        EXPECT_EQ(sent, drawn) << firstDifference(sent, drawn);
                    }
                }
                progress.rowsFinished();
            }
            const Shot sent = lastSent();
            EXPECT_EQ(sent, drawn) << "at the rows' end: " << firstDifference(sent, drawn);
        }
    }
}

}  // namespace
}  // namespace zavi::testing
