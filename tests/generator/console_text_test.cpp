// What the real generator writes to its console: its progress screen in
// each kind of locale, and the texts it quotes from files, the environment and the
// file system (a node text, a work directory, its own path), which reach the
// console with their control bytes as stand-ins while the log keeps them as
// they are; and the standard-output lines it writes while the progress
// window is drawn, which are in the terminal's own colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "support/test_locales.h"
#include "support/vt_screen.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// A directory name that sets the terminal's window title when it reaches a
// terminal as it is.
const std::string kTitleName = "w\x1B]0;X\x07";

class ConsoleTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Node 1, where the program runs, has a caller; so has node 2, whose
        // speed file is missing.
        board_.users = {person("Ann Smith", "Springfield"), person("Bob Jones", "Rome")};
        board_.nodes = {callerNode(0), callerNode(1, 'L', std::nullopt)};
    }

    fs::path programPath() const { return root_ / board_.programDirectory / "zavi"; }
    fs::path hostDirectory() const { return root_ / board_.hostDirectory; }
    void layOut() {
        layOutBoard(board_, root_);
        installCopy(builtProgram("zavi"), programPath());
    }
    std::unique_ptr<TerminalSession> runInTerminal(
        const std::vector<std::string>& environment = {}) {
        return std::make_unique<TerminalSession>(
            SessionOptions{{programPath().string()}, hostDirectory().string(), environment});
    }
    ProgramOutcome runWithoutTerminal() {
        return runProgram(ProgramRun{{programPath().string()}, hostDirectory().string(), {}});
    }

    // Short: the directories in ZAVI.CFG are absolute paths below this root,
    // and a line of the file holds at most 49 characters.
    ScratchDirectory scratch_{"zcon."};
    const fs::path root_ = fs::canonical(scratch_.path());
    Board board_;
};

// The progress screen follows the locale: UTF-8 in a UTF-8 locale; in
// every other, the C and POSIX locales (LANG unset on a fresh machine) and
// a Latin-1 one among them, ASCII alone, where a node text of code page 437
// (0x9B, a cent sign there and a CSI to a terminal that takes it as it is)
// is a stand-in and no byte 0x80 to 0xFF reaches the terminal, since one
// that is not in UTF-8 mode takes UTF-8's for controls. ZAVI_CHARSET
// chooses otherwise: zavi takes no options.
TEST_F(ConsoleTextTest, TheProgressScreenFollowsTheLocaleOrZaviCharset) {
    board_.dropNodeText = "\x9B";
    layOut();
    struct Case {
        std::string name;
        std::vector<std::string> environment;
        bool utf8;
    };
    const std::vector<std::string> unset = {"LANG", "LC_ALL", "LC_CTYPE"};
    std::vector<Case> cases = {
        {"C, nothing set", unset, false},
        {"POSIX", {"LC_ALL=POSIX"}, false},
        {"C.UTF-8", {"LC_ALL=C.UTF-8"}, true},
        {"C with ZAVI_CHARSET=utf-8", {"LANG", "LC_CTYPE", "LC_ALL=C", "ZAVI_CHARSET=utf-8"}, true},
    };
    std::string why;
    const std::optional<TestLocale> latin1 = latin1Locale(why);
    if (latin1) {
        cases.push_back({latin1->name, latin1->environment, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = runInTerminal(c.environment);
        ASSERT_EQ(session->waitForExit(), 0) << session->screen().screenText();
        const VtScreen& screen = session->screen();
        if (c.utf8) {
            EXPECT_EQ(screen.text(1, 1, 79),
                      std::string(32, ' ') + "φ ZAVI v1.01e φ" + std::string(32, ' '));
            EXPECT_EQ(screen.text(5, 1, 3), " ╓─");
            EXPECT_EQ(screen.text(6, 4, 25), "Writing SFNOD¢.BBS/CLR");
            EXPECT_TRUE(noC1Control(session->output()));
        } else {
            EXPECT_EQ(screen.text(1, 1, 79),
                      std::string(32, ' ') + "? ZAVI v1.01e ?" + std::string(32, ' '));
            EXPECT_EQ(screen.text(5, 1, 3), " +-");
            EXPECT_EQ(screen.text(6, 4, 25), "Writing SFNOD?.BBS/CLR");
            EXPECT_TRUE(onlyAscii(session->output()));
        }
    }
    if (!latin1) {
        GTEST_SKIP() << "the Latin-1 case: " << why;
    }
}

// A work directory whose name would set the window title, quoted in the
// line for a missing speed file: on a terminal and into a file alike, its
// control bytes are stand-ins.
TEST_F(ConsoleTextTest, AWorkDirectoryQuotedOnTheConsoleShowsItsControlBytesAsStandIns) {
    board_.workDirectory = kTitleName;
    layOut();
    const std::string quoted = root_.string() + "/w?]0;X?/ZAVI2.DAT";

    const ProgramOutcome outcome = runWithoutTerminal();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output,
              "\n\n\nCannot open " + quoted + " file.\nError Handled.  Continuing on!\n");

    auto session = runInTerminal();
    ASSERT_EQ(session->waitForExit(), 0);
    EXPECT_TRUE(session->screen().contains("Cannot open " + quoted + " file."))
        << session->screen().screenText();
    EXPECT_EQ(session->output().find("\x1B]"), std::string::npos);
}

// The program's own path, from the system, quoted by error 01: the log
// keeps it as the system gave it; the console shows stand-ins.
TEST_F(ConsoleTextTest, TheProgramsPathReachesTheLogAsItIsAndTheConsoleWithStandIns) {
    board_.programDirectory = kTitleName;
    layOut();
    fs::remove(root_ / kTitleName / "ZAVI.CFG");
    const ProgramOutcome outcome = runWithoutTerminal();
    EXPECT_EQ(outcome.exitCode, 255);
    const std::string log = readFileBytes(root_ / kTitleName / "zavi.ERR").value_or("");
    EXPECT_NE(log.find("zavi being run from: " + root_.string() + "/" + kTitleName + "/zavi."),
              std::string::npos)
        << log;
    EXPECT_NE(outcome.output.find("Please review " + root_.string() +
                                  "/w?]0;X?/zavi.ERR to determine the error."),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find('\x1B'), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find('\x07'), std::string::npos) << outcome.output;
}

// The two lines for a missing speed file belong to standard output, not to
// the progress window: they are in the terminal's own colours, and the
// window's messages after them are in the pane's colours again.
TEST_F(ConsoleTextTest, TheLinesForAMissingSpeedFileAreInTheTerminalsOwnColours) {
    layOut();
    auto session = runInTerminal();
    ASSERT_EQ(session->waitForExit(), 0);
    const VtScreen& screen = session->screen();
    int row = 0;
    for (int r = 1; r <= 25 && row == 0; ++r) {
        if (screen.rowText(r).find("Cannot open ") != std::string::npos) {
            row = r;
        }
    }
    ASSERT_NE(row, 0) << screen.screenText();
    const std::string line = screen.rowText(row);
    const int first = static_cast<int>(line.find("Cannot open ")) + 1;
    EXPECT_TRUE(rowAttribute(screen, row, first, static_cast<int>(line.size()), 0x07))
        << screen.screenText();
    EXPECT_EQ(screen.rowText(row + 1), "Error Handled.  Continuing on!");
    EXPECT_TRUE(rowAttribute(screen, row + 1, 1, 30, 0x07));
    EXPECT_TRUE(rowAttribute(screen, 6, 4, 37, 0x4B));
}

}  // namespace
}  // namespace zavi::testing
