// The generator's progress screen as a real terminal shows it: the program is
// run in a pseudo-terminal on a little board laid out on disk, and its screen
// is read back through libvterm.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "support/vt_screen.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

const std::string kTitleLine = std::string(32, ' ') + "φ ZAVI v1.01e φ" + std::string(32, ' ');
const std::string kBoxTop = " ╓" + repeat("─", 29) + "[ Progress Window ]" + repeat("─", 27) + "╖ ";
const std::string kBoxBottom = " ╙" + repeat("─", 38) + "┴" + repeat("─", 36) + "╜ ";

// What set-up draws and nothing later touches: the title line, the empty rows
// below it and the box outline.
void expectFrame(const VtScreen& screen) {
    EXPECT_EQ(screen.text(1, 1, 79), kTitleLine);
    EXPECT_TRUE(rowAttribute(screen, 1, 1, 79, 0x1F));
    EXPECT_TRUE(rowAttribute(screen, 1, 80, 80, 0x07));
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(screen.rowText(row), "") << "row " << row;
        EXPECT_TRUE(rowAttribute(screen, row, 1, 80, 0x07));
    }
    EXPECT_EQ(screen.text(5, 1, 79), kBoxTop);
    EXPECT_EQ(screen.text(7, 1, 79), kBoxBottom);
    for (int row : {5, 7}) {
        EXPECT_TRUE(rowAttribute(screen, row, 1, 79, 0x47));
        EXPECT_TRUE(rowAttribute(screen, row, 80, 80, 0x07));
    }
    EXPECT_EQ(screen.text(6, 1, 3), " ║ ");
    EXPECT_EQ(screen.text(6, 38, 42), "   │ ");
    EXPECT_EQ(screen.text(6, 78, 80), "║  ");
    EXPECT_TRUE(rowAttribute(screen, 6, 1, 3, 0x47));
    EXPECT_TRUE(rowAttribute(screen, 6, 38, 42, 0x47));
    EXPECT_TRUE(rowAttribute(screen, 6, 78, 79, 0x47));
    EXPECT_TRUE(rowAttribute(screen, 6, 80, 80, 0x07));
}

// The screen as it stood when the program had written output[0, end).
std::unique_ptr<VtScreen> replay(const std::string& output, std::size_t end) {
    auto screen = std::make_unique<VtScreen>();
    screen->feed(std::string_view(output).substr(0, end));
    return screen;
}

class ProgressScreenPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Node 1, where the program runs, has a caller; node 2 waits for one.
        board_.users = {person("Ann Smith", "Springfield")};
        BoardNode caller;
        caller.userIndex = 0;
        caller.activityCode = 'L';
        BoardNode idle;
        board_.nodes = {caller, idle};
    }

    fs::path programPath() const { return root_ / board_.programDirectory / "zavi"; }
    fs::path hostDirectory() const { return root_ / board_.hostDirectory; }

    // Lays out the board with a copy of the generator in its program
    // directory (a copy: the program finds ZAVI.CFG beside its real path).
    void layOut() {
        layOutBoard(board_, root_);
        installCopy(builtProgram("zavi"), programPath());
    }

    std::unique_ptr<TerminalSession> run() {
        return std::make_unique<TerminalSession>(
            SessionOptions{{programPath().string()}, hostDirectory().string(), {}});
    }

    // Short: the directories in ZAVI.CFG are absolute paths below this root,
    // and a line of the file holds at most 49 characters.
    ScratchDirectory scratch_{"zpty."};
    const fs::path root_ = fs::canonical(scratch_.path());
    Board board_;
};

TEST_F(ProgressScreenPtyTest, GoodRunLeavesTheFinishedScreenAndTheCursorOnRow11) {
    layOut();
    auto session = run();
    ASSERT_EQ(session->waitForExit(), 0) << session->screen().screenText();
    const VtScreen& screen = session->screen();

    expectFrame(screen);
    EXPECT_EQ(screen.text(6, 4, 37), padded("Writing SFNOD1.BBS/CLR", 34));
    EXPECT_TRUE(rowAttribute(screen, 6, 4, 37, 0x4B));
    EXPECT_EQ(screen.text(6, 43, 77), padded("Done!", 35));
    EXPECT_TRUE(rowAttribute(screen, 6, 43, 77, 0xCF));  // blinking bright white on red

    for (int row = 8; row <= 25; ++row) {
        EXPECT_EQ(screen.rowText(row), "") << "row " << row;
    }
    EXPECT_EQ(screen.cursorRow(), 11);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.penPcAttribute(), 0x07);                    // back to the normal attribute
    EXPECT_NE(session->output().find('\a'), std::string::npos);  // the closing beep

    EXPECT_TRUE(fs::exists(root_ / board_.displayDirectory / "SFNOD1.BBS"));
    EXPECT_TRUE(fs::exists(root_ / board_.displayDirectory / "SFNOD1.CLR"));
}

TEST_F(ProgressScreenPtyTest, PanesShowEachMessageInLightCyanOnRed) {
    layOut();
    auto session = run();
    ASSERT_EQ(session->waitForExit(), 0) << session->screen().screenText();
    const std::string& output = session->output();

    // The messages reach the terminal in the order of the run. The rows'
    // own updates go out at the pace of a screen, which a run of two rows
    // is too short for, and their last one when the rows end: node 2's
    // "Writing no caller msg." (that every update of the rows reaches the
    // screen when they come slower is the in-process tests' to show).
    const std::vector<std::string> messages = {
        "Opening ZAVI.CFG file.",    "Reading ZAVI.CFG file.",   "Opening SFDOORS.DAT file.",
        "Reading SFDOORS.DAT file.", "Creating ZAVI1.DAT file.", "Writing ZAVI1.DAT file.",
        "Opening DAT files.",        "Checking for Clear flag.", "Writing display header.",
        "Checking Sec or Times.",    "Writing no caller msg.",   "Writing bottom of display.",
        "Checking for Pause flag.",  "Writing SFNOD1.BBS/CLR",   "Done!",
    };
    // Each is shown in its pane, light cyan on red ("Done!" blinking bright
    // white on red), the rest of the pane blank: a shorter message leaves
    // nothing of a longer one before it.
    VtScreen screen;
    std::size_t next = 0;
    for (std::size_t at = 0; at < output.size() && next < messages.size(); ++at) {
        screen.feed(std::string_view(output).substr(at, 1));
        const Panes panes = panesOf(screen);
        const bool done = messages[next] == "Done!";
        if ((done ? panes.node : panes.step) != messages[next]) {
            continue;
        }
        SCOPED_TRACE(messages[next]);
        EXPECT_TRUE(done ? rowAttribute(screen, 6, 43, 77, 0xCF)
                         : rowAttribute(screen, 6, 4, 37, 0x4B));
        if (messages[next] == "Writing SFNOD1.BBS/CLR") {
            // Just before the end: the node pane holds the last row's message.
            EXPECT_EQ(screen.text(6, 43, 77), padded("Writing results for Node 2.", 35));
            EXPECT_TRUE(rowAttribute(screen, 6, 43, 77, 0x4B));
            expectFrame(screen);
        }
        ++next;
    }
    ASSERT_EQ(next, messages.size()) << "\"" << messages[next] << "\" not shown in its turn";
}

struct FatalCase {
    const char* name;
    bool removeConfig;
    bool removeDropFile;
    std::vector<std::string> consoleLines;  // from row 8; "<LOG>" stands for the log path
    std::string logFile;                    // below the board's root, as on disk and named so
};

void PrintTo(const FatalCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case is a real run with its three-second wait; two suffice: the log
// beside the program (error 1) and in the work directory (error 2).
const FatalCase kFatalCases[] = {
    {"NoConfigurationFile",
     true,
     false,
     {"", "ZAVI.ERR written to zavi directory because ZAVI.CFG cannot be accessed!", "",
      "ZAVI !FATAL! ERROR 01.", "Please review <LOG> to determine the error."},
     "bin/zavi.ERR"},
    {"NoDropFile",
     false,
     true,
     {"", "ZAVI !FATAL! ERROR 02.", "Please review <LOG> to determine the error."},
     "work/ZAVI.ERR"},
};

class ProgressScreenFatalPtyTest : public ProgressScreenPtyTest,
                                   public ::testing::WithParamInterface<FatalCase> {};

TEST_P(ProgressScreenFatalPtyTest, RestoresTheScreenAndReportsFromRow8) {
    const FatalCase& c = GetParam();
    layOut();
    if (c.removeConfig) {
        fs::remove(root_ / board_.programDirectory / "ZAVI.CFG");
    }
    if (c.removeDropFile) {
        fs::remove(hostDirectory() / "SFDOORS.DAT");
    }
    auto session = run();
    ASSERT_EQ(session->waitForExit(), 255) << session->screen().screenText();
    const VtScreen& screen = session->screen();
    const std::string& output = session->output();

    expectFrame(screen);
    EXPECT_EQ(screen.text(6, 4, 37), padded("ZAVI ERROR PROCESSING!", 34));
    EXPECT_TRUE(rowAttribute(screen, 6, 4, 37, 0x4B));
    EXPECT_EQ(screen.text(6, 43, 77), std::string(35, ' '));  // never used
    EXPECT_TRUE(rowAttribute(screen, 6, 43, 77, 0x47));

    // The restore leaves the cursor at the start of row 8, in the normal attribute.
    std::size_t firstText = output.find(c.consoleLines[1]);
    ASSERT_NE(firstText, std::string::npos);
    auto restored = replay(output, firstText - 2);  // before the text's own line end
    EXPECT_EQ(restored->cursorRow(), 8);
    EXPECT_EQ(restored->cursorColumn(), 1);
    EXPECT_EQ(restored->penPcAttribute(), 0x07);

    const std::string log = (root_ / c.logFile).string();
    int row = 8;
    for (std::string line : c.consoleLines) {
        if (std::size_t mark = line.find("<LOG>"); mark != std::string::npos) {
            line.replace(mark, 5, log);
        }
        EXPECT_EQ(screen.rowText(row), line) << "row " << row;
        EXPECT_TRUE(rowAttribute(screen, row, 1, 80, 0x07));
        ++row;
    }
    EXPECT_EQ(screen.cursorRow(), row);
    EXPECT_EQ(screen.cursorColumn(), 1);
    for (; row <= 25; ++row) {
        EXPECT_EQ(screen.rowText(row), "") << "row " << row;
    }
    EXPECT_NE(output.find('\a'), std::string::npos);  // the error beep
    EXPECT_TRUE(fs::exists(root_ / c.logFile)) << (root_ / c.logFile);
}

INSTANTIATE_TEST_SUITE_P(Errors, ProgressScreenFatalPtyTest, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zavi::testing
