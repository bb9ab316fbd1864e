// The real zavicfg in a pseudo-terminal of 80 by 25: keys typed as an
// operator types them, the screen read back through libvterm, the files it
// leaves on disk; and last a configuration it wrote, read by the real zavi.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/setup_answers.h"
#include "support/setup_files.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "support/test_locales.h"
#include "support/vt_screen.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// The banner: rows 1 to 5, drawn once and never cleared.
void expectBanner(const VtScreen& screen) {
    EXPECT_EQ(screen.rowText(1), "         ╓" + repeat("─", 58) + "╖");
    EXPECT_EQ(screen.rowText(2), "         ║           »ZAVICFG.EXE v1.01« October 15, 1992" +
                                     std::string(11, ' ') + "║");
    EXPECT_EQ(screen.rowText(3), "         ╙" + repeat("─", 58) + "╜");
    EXPECT_EQ(screen.text(4, 1, 79),
              "               -=■ ZAVI Complimentary Configuration Program "
              "■=-                ");
    EXPECT_EQ(screen.rowText(5), "");
    EXPECT_TRUE(rowAttribute(screen, 1, 1, 69, 0x0E));
    EXPECT_TRUE(rowAttribute(screen, 2, 1, 21, 0x0E));
    EXPECT_TRUE(rowAttribute(screen, 2, 22, 22, 0x0F));
    EXPECT_TRUE(rowAttribute(screen, 2, 23, 39, 0x0B));
    EXPECT_TRUE(rowAttribute(screen, 2, 40, 40, 0x0F));
    EXPECT_TRUE(rowAttribute(screen, 2, 42, 57, 0x0C));
    EXPECT_TRUE(rowAttribute(screen, 2, 58, 69, 0x0E));
    EXPECT_TRUE(rowAttribute(screen, 3, 1, 69, 0x0E));
    EXPECT_TRUE(rowAttribute(screen, 4, 1, 19, 0x3F));
    EXPECT_TRUE(rowAttribute(screen, 4, 20, 60, 0x30));
    EXPECT_TRUE(rowAttribute(screen, 4, 61, 79, 0x3F));
    EXPECT_TRUE(rowAttribute(screen, 4, 80, 80, 0x07));
    EXPECT_TRUE(rowAttribute(screen, 5, 1, 80, 0x07));
}

// The reset the program writes when it gives the terminal back: the whole
// screen as scroll region with the cursor kept, the normal colours.
const std::string kScreenReset = "\0337\033[r\0338\033[0m";

bool linesAndEcho(const termios& modes) {
    return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

bool singleKeys(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// The state letter of /proc/<pid>/stat: R, S, T for stopped and so on.
char processState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

class SetupTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(bbs());
        installCopy(builtProgram("zavi"), bbs() / "zavi");
    }

    fs::path bbs() const { return root_ / "bbs"; }

    void start(const std::string& path, bool ownProcessGroup = false,
               std::vector<std::string> environment = {}) {
        environment.push_back("PATH=" + path);
        SessionOptions options{{builtProgram("zavicfg").string()}, root_.string(), environment};
        options.ownProcessGroup = ownProcessGroup;
        session_ = std::make_unique<TerminalSession>(options);
    }
    // The PATH holds the test's generator and nothing else of the machine's.
    void start() { start(bbs().string()); }

    // Waits until the screen shows `text`, then types `keys`.
    void answer(const std::string& text, const std::string& keys) {
        answerWhenShown(*session_, text, keys);
    }

    const VtScreen& screen() const { return session_->screen(); }

    // The dialogue up to the first fixed setting, for a new file beside the generator.
    void newFileStart() {
        answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
        answer("Path to zavi = " + (bbs() / "zavi").string(), "y");
        answer("We will create " + (bbs() / "ZAVI.CFG").string() + " as a new file!", "\r");
        answer("New ZAVI.CFG directory is: " + bbs().string(), "y");
    }

    // The fixed settings of a new file, with a work directory, a display
    // directory and a node count, clear Y, pause N, last field S; then no
    // change of colours.
    void newSettings(const std::string& work, const std::string& display,
                     const std::string& nodes) {
        answer("Enter path to SPITFIRE work directory:", work + "\r");
        answer("SPITFIRE WORK directory is: " + upperCase(work), "y");
        answer("Enter path to SPITFIRE display directory:", display + "\r");
        answer("SPITFIRE DISPLAY directory is: " + upperCase(display), "y");
        answerNodeCountAndFlags(*session_, nodes);
    }

    void nodePair(int node, const std::string& text, const std::string& level) {
        answerNodePair(*session_, node, text, level);
    }

    void expectFarewell() {
        ASSERT_EQ(session_->waitForExit(), 0) << screen().screenText();
        expectBanner(screen());
        EXPECT_EQ(screen().rowText(6), "Thank you for using ZAVI & ZAVICFG!");
        for (int row = 7; row <= 25; ++row) {
            EXPECT_EQ(screen().rowText(row), "") << "row " << row;
        }
    }

    // Short: the generator's paths built from these directories must stay
    // within 39 characters in the end-to-end test.
    ScratchDirectory scratch_{"zcfg."};
    const fs::path root_ = fs::canonical(scratch_.path());
    std::unique_ptr<TerminalSession> session_;
};

// The dialogue follows the locale: UTF-8 in a UTF-8 locale, where typed
// UTF-8 is read; in every other, the C and POSIX locales (LANG unset on a
// fresh machine) and a Latin-1 one among them, ASCII alone, the banner's
// lines as "+" and "-" and no byte 0x80 to 0xFF sent, and a typed byte
// above 0x7F (é in UTF-8 or in Latin-1) is no character. ZAVI_CHARSET
// chooses otherwise: zavicfg takes no options.
TEST_F(SetupTerminalTest, TheScreenAndTheKeysFollowTheLocaleOrZaviCharset) {
    struct Case {
        std::string name;
        std::vector<std::string> environment;
        bool utf8;
        std::string typed;  // a directory ending in é, as this terminal sends it
    };
    const std::string inUtf8 = "c:\\caf\xC3\xA9\r";
    std::vector<Case> cases = {
        {"C, nothing set", {"LANG", "LC_ALL", "LC_CTYPE"}, false, inUtf8},
        {"POSIX", {"LC_ALL=POSIX"}, false, inUtf8},
        {"C.UTF-8", {"LC_ALL=C.UTF-8"}, true, inUtf8},
        {"C with ZAVI_CHARSET=utf-8",
         {"LANG", "LC_CTYPE", "LC_ALL=C", "ZAVI_CHARSET=utf-8"},
         true,
         inUtf8},
    };
    std::string why;
    const std::optional<TestLocale> latin1 = latin1Locale(why);
    if (latin1) {
        cases.push_back({latin1->name, latin1->environment, false, "c:\\caf\xE9\r"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(bbs().string() + ":/usr/bin:/bin", false, c.environment);
        answer("Do you have ANSI.SYS loaded? [Y/n]", "");
        if (c.utf8) {
            expectBanner(screen());
        } else {
            EXPECT_EQ(screen().rowText(1), "         +" + std::string(58, '-') + "+");
            EXPECT_EQ(screen().rowText(2),
                      "         |           ?ZAVICFG.EXE v1.01? October 15, 1992" +
                          std::string(11, ' ') + "|");
            EXPECT_EQ(
                screen().text(4, 1, 79),
                "               -=# ZAVI Complimentary Configuration Program #=-                ");
        }
        newFileStart();
        answer("Enter path to SPITFIRE work directory:", c.typed);
        const std::string shown =
            std::string("SPITFIRE WORK directory is: C:\\CAF") + (c.utf8 ? "é" : "");
        answer(shown, "");
        bool found = false;
        for (int row = 6; row <= 25; ++row) {
            found = found || screen().rowText(row) == shown;
        }
        EXPECT_TRUE(found) << screen().screenText();
        EXPECT_TRUE(c.utf8 ? noC1Control(session_->output()) : onlyAscii(session_->output()));
        session_.reset();
    }
    if (!latin1) {
        GTEST_SKIP() << "the Latin-1 case: " << why;
    }
}

// Twin in process: SetupRunTest.NewConfigurationScreensAndFileByteForByte (a
// changed prompt is changed in both). Here what a terminal shows: the rows
// as drawn, typed UTF-8 and Backspace, the attributes, the real program.
TEST_F(SetupTerminalTest, NewConfigurationEndToEnd) {
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "");
    expectBanner(screen());
    EXPECT_EQ(screen().rowText(6),
              "You MUST have ANSI.SYS (or equivalent) loaded to run this program!");
    newFileStart();
    newSettings("c:\\sf\\work", "c:\\sf\\display", "2");

    // The ruler stands right above the typed text; typed UTF-8 is stored in
    // code page 437; Backspace takes characters back.
    answer("Enter message to show for Node1 when no caller is on:", "Caf\xC3\xA9 \xE2\x95\x91 ok!");
    answer("Café ║ ok!", "\x7F\x7FK");
    answer("Café ║ oK", "");
    EXPECT_EQ(screen().rowText(7), "....+....1....+....2....+....3....+....4 (limit 40 chars)");
    EXPECT_EQ(screen().rowText(8), "Café ║ oK");
    session_->send("\r");
    answer("Enter private security level for Node1:", "10\r");
    answer("Is this what you want? [Y/n]", "");
    EXPECT_EQ(screen().rowText(6), "Message that will be shown to callers on Node1 of");
    EXPECT_EQ(screen().rowText(7), "security level 10 or above will be:");
    EXPECT_EQ(screen().rowText(9), "Café ║ oK");
    EXPECT_TRUE(rowAttribute(screen(), 9, 1, 9, 0x0F));
    session_->send("y");
    nodePair(2, "Sysop's node", "255");
    answer("New ZAVI.CFG written...", "");
    EXPECT_FALSE(screen().contains("Old ZAVI.CFG"));
    session_->send("\r");
    expectFarewell();

    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"),
              fileLines(withDefaultColours({"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2", "YNS",
                                            "Caf\x82 \xBA oK", "10", "Sysop's node", "255"})));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.OLD"));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.TMP"));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.NEW"));
}

// Twin in process: SetupRunTest.ExistingConfigurationAcceptedWithEnter. Here
// the prompts as the screen shows them, answered by the real program.
TEST_F(SetupTerminalTest, ExistingConfigurationAcceptedWithEnter) {
    const std::string previous =
        fileLines({"c:\\sf\\work", "c:\\sf\\display", "2", "yns", "1;31", "1;32", "0;33", "37",
                   "1;35", "1;36", "1;37", "1;30", "0;31", "Sysop only", "255", "Open to all", "0",
                   "a pair beyond the node count", "1"});
    writeFileBytes(bbs() / "ZAVI.CFG", previous);
    start();
    for (const std::string& shown : {
             std::string("Do you have ANSI.SYS loaded? [Y/n]"),
             "Path to zavi = " + (bbs() / "zavi").string(),
             std::string("SPITFIRE WORK directory is: C:\\SF\\WORK"),
             std::string("SPITFIRE DISPLAY directory is: C:\\SF\\DISPLAY"),
             std::string("Number of nodes is: 2"),
             std::string("The display will be cleared: Y"),
             std::string("The display will be paused: N"),
             std::string("<S>ecurity or <T>imes On, you entered: S"),
             std::string("Do you want to re-configure the colors? [y/N]"),
             std::string("security level 255 or above will be:"),
             std::string("security level 0 or above will be:"),
             std::string("Old ZAVI.CFG written to ZAVI.OLD..."),
         }) {
        answer(shown, "\r");
    }
    expectFarewell();
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"),
              fileLines({"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2", "YNS", "1;31", "1;32", "0;33",
                         "37", "1;35", "1;36", "1;37", "1;30", "0;31", "Sysop only", "255",
                         "Open to all", "0"}));
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.OLD"), previous);
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.TMP"));
}

// Twin in process: SetupRunTest.ConsoleDriverRefusalTouchesNoFile. Here the
// refusal's rows as the screen shows them.
TEST_F(SetupTerminalTest, ConsoleDriverRefusal) {
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "n");
    answer("< ENTER >", "");
    const std::vector<std::string> rows = {
        "You will need to put the following line into your CONFIG.SYS:",
        "",
        "DEVICE = C:\\DOS\\ANSI.SYS",
        "",
        "Make sure that you have a C:\\DOS directory, and it contains ANSI.SYS.",
        "You will then need to reboot your system for it to take effect.",
        "If you need more information about ANSI.SYS, please look it up",
        "in your DOS reference manuals.",
        "",
        "< ENTER >",
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(screen().rowText(6 + static_cast<int>(i)), rows[i]);
    }
    session_->send("x");
    expectFarewell();
    EXPECT_EQ(namesIn(bbs()), std::set<std::string>{"zavi"});
}

// Twins in process: SetupRunTest.GeneratorNotFoundLeadsToTypedDirectory and
// SetupRunTest.TypedDirectoryWithoutConfigurationEndsWithCode1. Here a PATH
// of the real system and the screen as shown.
TEST_F(SetupTerminalTest, GeneratorNotOnPathAndTypedDirectoryWithoutConfiguration) {
    // A PATH of its own without a generator, whatever the machine has installed.
    start(commandDirectory(root_ / "no-generator", {}).string());
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("\"zavi\" not found within PATH!", "\r");
    answer("Enter path to read/write ZAVI.CFG directory:", bbs().string() + "\r");
    answer("New ZAVI.CFG directory is: " + upperCase(bbs().string()), "y");
    EXPECT_EQ(session_->waitForExit(), 1);
    EXPECT_TRUE(screen().contains("Reading in current ZAVI.CFG file..."));
    EXPECT_TRUE(screen().contains("Cannot open: " + bbs().string() + "/ZAVI.CFG"));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.TMP"));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.CFG"));
}

// --help and --version alone answer as GNU programs do, without a
// dialogue: on standard output, with exit code 0, touching no file.
// Twin in process: SetupCommand.HelpAndVersionAloneAnswerWithoutTheDialogue.
// Here the real program's standard output and exit code.
TEST_F(SetupTerminalTest, HelpAndVersionAnswerWithoutTheDialogue) {
    const std::map<std::string, std::string> before = filesIn(bbs());
    for (const auto& [argument, first] :
         {std::pair{"--help", "Usage: zavicfg\n"}, std::pair{"--version", "zavicfg (zavi) "}}) {
        SCOPED_TRACE(argument);
        ProgramOutcome result = runProgram({.argv = {builtProgram("zavicfg").string(), argument},
                                            .workingDirectory = root_.string(),
                                            .environment = {"PATH=" + bbs().string()}});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.output.starts_with(first)) << result.output;
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(filesIn(bbs()), before);
    }
}

// On a terminal smaller than its screen zavicfg says so and ends before it
// draws anything or changes the terminal's modes.
// Twin in process: SetupCommand.ATerminalSmallerThanTheScreenIsRefusedBeforeAnythingIsDrawn.
// Here a real terminal's size and its modes left as they were.
TEST_F(SetupTerminalTest, ATerminalSmallerThanTheScreenIsRefusedBeforeAnythingIsDrawn) {
    for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        SessionOptions options{
            {builtProgram("zavicfg").string()}, root_.string(), {"PATH=" + bbs().string()}};
        options.columns = columns;
        options.rows = rows;
        TerminalSession session(options);
        EXPECT_EQ(session.waitForExit(), 1);
        EXPECT_EQ(session.output(), "zavicfg: this terminal has " + std::to_string(columns) +
                                        " columns and " + std::to_string(rows) +
                                        " rows; zavicfg needs at least 80 columns and 25 "
                                        "rows.\r\n");
        EXPECT_TRUE(linesAndEcho(session.modes()));
        EXPECT_FALSE(fs::exists(bbs() / "ZAVI.TMP"));
    }
}

// Twin in process: the "ZAVI.OLD not created" case of
// SetupRunTest.FailuresLeaveZaviCfgUnchanged. Here a real directory in the
// way of the file, and the screen as shown.
TEST_F(SetupTerminalTest, BackupThatCannotBeCreatedEndsWith255) {
    const std::string previous =
        fileLines(withDefaultColours({"W", "D", "1", "YNS", "Old text", "0"}));
    writeFileBytes(bbs() / "ZAVI.CFG", previous);
    fs::create_directories(bbs() / "ZAVI.OLD");  // cannot be created as a file
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("Path to zavi =", "y");
    for (const char* shown :
         {"SPITFIRE WORK directory is: W", "SPITFIRE DISPLAY directory is: D",
          "Number of nodes is: 1", "The display will be cleared: Y",
          "The display will be paused: N", "<S>ecurity or <T>imes On, you entered: S",
          "re-configure the colors?"}) {
        answer(shown, "\r");
    }
    answer("Message that will be shown to callers on Node1 of", "n");
    nodePair(1, "New text", "3");
    EXPECT_EQ(session_->waitForExit(), 255) << screen().screenText();
    EXPECT_TRUE(screen().contains("Cannot open " + (bbs() / "ZAVI.OLD").string()));
    EXPECT_FALSE(screen().contains("New ZAVI.CFG written"));
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"), previous);
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.TMP"),
              fileLines(withDefaultColours({"W", "D", "1", "YNS", "New text", "3"})));
}

// Twin in process: SetupRunTest.NodeCountWithoutDigitsAsksNoNodes.
TEST_F(SetupTerminalTest, NodeCountZeroWritesTheFixedLinesOnly) {
    start();
    newFileStart();
    newSettings("w", "d", "0");
    answer("New ZAVI.CFG written...", "\r");
    expectFarewell();
    EXPECT_FALSE(session_->output().find("Enter message") != std::string::npos);
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"),
              fileLines(withDefaultColours({"W", "D", "0", "YNS"})));
}

// Twin in process: SetupRunTest.LoadedFileWithFewerPairsThanNodesShowsEmptyPairs.
// Here the empty pair's rows as the screen shows them.
TEST_F(SetupTerminalTest, LoadedFileWithFewerPairsThanNodes) {
    writeFileBytes(bbs() / "ZAVI.CFG",
                   fileLines(withDefaultColours({"w", "d", "2", "YNS", "One", "5"})));
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("Path to zavi =", "y");
    for (const char* shown :
         {"SPITFIRE WORK directory is: W", "SPITFIRE DISPLAY directory is: D",
          "Number of nodes is: 2", "The display will be cleared: Y",
          "The display will be paused: N", "<S>ecurity or <T>imes On, you entered: S",
          "re-configure the colors?", "security level 5 or above will be:"}) {
        answer(shown, "\r");
    }
    // Node 2 has no pair in the file: shown empty, then typed after N.
    answer("Message that will be shown to callers on Node2 of", "");
    EXPECT_EQ(screen().rowText(7), "security level  or above will be:");
    EXPECT_EQ(screen().rowText(9), "");
    session_->send("n");
    nodePair(2, "Two", "6");
    answer("Old ZAVI.CFG written to ZAVI.OLD...", "\r");
    expectFarewell();
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"),
              fileLines(withDefaultColours({"W", "D", "2", "YNS", "One", "5", "Two", "6"})));
}

TEST_F(SetupTerminalTest, InterruptRestoresTheTerminalAndLeavesZaviCfg) {
    const std::string previous = fileLines(withDefaultColours({"W", "D", "0", "YNS"}));
    writeFileBytes(bbs() / "ZAVI.CFG", previous);
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("Path to zavi =", "y");
    answer("SPITFIRE WORK directory is: W", "n");
    answer("Enter path to SPITFIRE work directory:", "half");
    ASSERT_TRUE(session_->waitForText("half"));
    session_->send("\x03");
    EXPECT_EQ(session_->waitForExit(), 128 + SIGINT);
    const std::string& output = session_->output();
    // After the last prompt: the scroll region reset with the cursor kept,
    // the normal colours, a fresh line.
    const std::string reset = "\0337\033[r\0338\033[0m";
    const std::size_t restore = output.find(reset, output.rfind("half"));
    ASSERT_NE(restore, std::string::npos);
    EXPECT_EQ(output.substr(restore + reset.size()), "\r\r\n");  // the terminal adds a CR to the LF

    // The whole screen scrolls again: lines written now push the banner away.
    VtScreen after;
    after.feed(output);
    after.feed(repeat("x\r\n", 30));
    EXPECT_FALSE(after.contains("ZAVICFG.EXE"));
    EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"), previous);
}

// Twin in process: SetupSession.EscapeAloneIsOneKeyOnceNothingFollowsInTime.
// Here the real timing of a terminal's bytes.
TEST_F(SetupTerminalTest, LoneEscapeIsOneKeyAndTheNextKeyAnswersTheNextQuestion) {
    start();
    // Escape alone answers the driver question (any key but N goes on) at once.
    answer("Do you have ANSI.SYS loaded? [Y/n]", "\x1B");
    answer("Path to zavi = " + (bbs() / "zavi").string(), "n");
    // The N answered the path question: the directory is asked for. An arrow
    // key there is one key, refused, and none of its bytes is stored.
    answer("Enter path to read/write ZAVI.CFG directory:", "\x1B[D" + bbs().string() + "\r");
    ASSERT_TRUE(session_->waitForText("New ZAVI.CFG directory is: " + upperCase(bbs().string())))
        << screen().screenText();
}

TEST_F(SetupTerminalTest, StopGivesTheTerminalBackAndContinueTakesItUpAgain) {
    start(bbs().string(), true);
    newFileStart();
    answer("Enter path to SPITFIRE work directory:", "half");
    ASSERT_TRUE(session_->waitForText("half"));
    ASSERT_TRUE(singleKeys(session_->modes()));

    const std::size_t beforeStop = session_->output().size();
    session_->send("\x1A");  // Ctrl-Z
    const int program = session_->foregroundGroup();
    ASSERT_TRUE(session_->waitUntil([&] {
        return processState(program) == 'T' && session_->output().ends_with("\r\n");
    })) << "state "
        << processState(program);
    EXPECT_TRUE(linesAndEcho(session_->modes()));
    EXPECT_EQ(session_->output().substr(beforeStop), kScreenReset + "\r\r\n");
    // The whole screen scrolls again: lines a shell writes push the banner away.
    VtScreen stopped;
    stopped.feed(session_->output());
    stopped.feed(repeat("$ \r\n", 30));
    EXPECT_FALSE(stopped.contains("ZAVICFG.EXE"));

    const std::size_t beforeContinue = session_->output().size();
    session_->signalForeground(SIGCONT);
    ASSERT_TRUE(session_->waitUntil([&] {
        return session_->output().size() > beforeContinue && session_->output().ends_with("half");
    })) << session_->output().substr(beforeContinue);
    EXPECT_TRUE(singleKeys(session_->modes()));
    // What it sent after the continue draws the whole screen by itself.
    VtScreen redrawn;
    redrawn.feed(stopped.screenText());  // whatever the shell left there
    redrawn.feed(session_->output().substr(beforeContinue));
    expectBanner(redrawn);
    EXPECT_EQ(redrawn.rowText(6), "Enter path to SPITFIRE work directory:");
    EXPECT_EQ(redrawn.rowText(7), "half");
    for (int row = 8; row <= 25; ++row) {
        EXPECT_EQ(redrawn.rowText(row), "") << "row " << row;
    }
    EXPECT_EQ(redrawn.cursorRow(), 7);
    EXPECT_EQ(redrawn.cursorColumn(), 5);

    // The line goes on where it was; a single key, without Enter, answers.
    answer("half", "way\r");
    answer("SPITFIRE WORK directory is: HALFWAY", "y");
    EXPECT_TRUE(session_->waitForText("Enter path to SPITFIRE display directory:"))
        << screen().screenText();
}

// Each signal that ends the program, at a prompt before ZAVI.TMP is created
// (a ZAVI.TMP another run left stays) and at one after (it goes).
TEST_F(SetupTerminalTest, EndSignalsRestoreTheTerminalAndRemoveOnlyTheirOwnZaviTmp) {
    rlimit noCore{0, 0};
    ::getrlimit(RLIMIT_CORE, &noCore);
    noCore.rlim_cur = 0;  // SIGQUIT would leave a core file
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::string previous = fileLines(withDefaultColours({"W", "D", "0", "YNS"}));
    const std::string leftOver = "left by another run\r\n";
    struct Signal {
        const char* name;
        int number;
        std::string typed;  // the key that sends it, or "" for a signal sent by kill
    };
    const std::vector<Signal> signals = {{"SIGINT", SIGINT, "\x03"},
                                         {"SIGQUIT", SIGQUIT, "\x1C"},
                                         {"SIGTERM", SIGTERM, ""},
                                         {"SIGHUP", SIGHUP, ""},
                                         {"SIGPIPE", SIGPIPE, ""}};
    for (const Signal& signal : signals) {
        for (const bool afterTemporaryFile : {false, true}) {
            SCOPED_TRACE(std::string(signal.name) +
                         (afterTemporaryFile ? " after ZAVI.TMP" : " before ZAVI.TMP"));
            writeFileBytes(bbs() / "ZAVI.CFG", previous);
            fs::remove(bbs() / "ZAVI.TMP");
            if (!afterTemporaryFile) {
                writeFileBytes(bbs() / "ZAVI.TMP", leftOver);
            }
            start();
            answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
            std::string last = "Path to zavi =";
            if (afterTemporaryFile) {
                answer(last, "y");
                answer("SPITFIRE WORK directory is: W", "n");
                last = "Enter path to SPITFIRE work directory:";
                answer(last, "half");
                last = "half";
            }
            ASSERT_TRUE(session_->waitForText(last)) << screen().screenText();
            ASSERT_TRUE(fs::exists(bbs() / "ZAVI.TMP"));
            if (!signal.typed.empty()) {
                session_->send(signal.typed);
            } else {
                session_->signalForeground(signal.number);
            }
            EXPECT_EQ(session_->waitForExit(), 128 + signal.number);
            EXPECT_TRUE(linesAndEcho(session_->modes()));
            const std::string& output = session_->output();
            EXPECT_NE(output.find(kScreenReset, output.rfind(last)), std::string::npos);
            EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"), previous);
            EXPECT_EQ(readFileBytes(bbs() / "ZAVI.TMP"),
                      afterTemporaryFile ? std::nullopt : std::optional<std::string>(leftOver));
            EXPECT_FALSE(fs::exists(bbs() / "ZAVI.OLD"));
            EXPECT_FALSE(fs::exists(bbs() / "ZAVI.NEW"));
        }
    }
}

// The reader of zavicfg's output goes away while it waits for a key: the
// next write ends it, and the terminal it read keys from is as it was.
TEST_F(SetupTerminalTest, OutputReaderGoingAwayRestoresTheTerminal) {
    ASSERT_TRUE(fs::exists("/bin/bash"));
    // The group lets go of the pipe before it says so: no reader is left.
    const std::string script = "'" + builtProgram("zavicfg").string() +
                               "' | { head -c 1 >/dev/null; exec 0<&-; echo reader gone; }; "
                               "echo \"codes ${PIPESTATUS[*]}\"";
    const fs::path tools = commandDirectory(root_ / "tools", {"head"});
    session_ = std::make_unique<TerminalSession>(
        SessionOptions{{"/bin/bash", "-c", script},
                       root_.string(),
                       {"PATH=" + bbs().string() + ":" + tools.string()}});
    ASSERT_TRUE(session_->waitForText("reader gone")) << screen().screenText();
    session_->send("y");  // a key for zavicfg if it still waits for one
    ASSERT_TRUE(session_->waitForText("codes " + std::to_string(128 + SIGPIPE) + " 0"))
        << screen().screenText();
    EXPECT_EQ(session_->waitForExit(), 0);
    EXPECT_TRUE(linesAndEcho(session_->modes()));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.TMP"));
}

// Two sessions at once on one directory, the second reaching it under the
// same name or through a symbolic link.
// Twin in process: SetupSession.ASecondSessionIsToldAndTouchesNothing. Here
// two real processes and the real lock.
TEST_F(SetupTerminalTest, SecondSessionOnTheSameDirectoryIsRefusedAndTouchesNothing) {
    const std::string previous = fileLines(withDefaultColours({"W", "D", "0", "YNS"}));
    fs::create_directory_symlink(bbs(), root_ / "link");
    for (const fs::path& name : {bbs(), root_ / "link"}) {
        SCOPED_TRACE(name.string());
        writeFileBytes(bbs() / "ZAVI.CFG", previous);
        start();
        answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
        answer("Path to zavi =", "y");
        ASSERT_TRUE(session_->waitForText("SPITFIRE WORK directory is: W"));
        const std::map<std::string, std::string> before = filesIn(bbs());
        ASSERT_EQ(before.count("ZAVI.TMP"), 1u);

        TerminalSession second(SessionOptions{
            {builtProgram("zavicfg").string()}, root_.string(), {"PATH=" + name.string()}});
        ASSERT_TRUE(second.waitForText("Do you have ANSI.SYS loaded? [Y/n]"));
        second.send("y");
        // Found through the link, the generator is shown where it really is.
        ASSERT_TRUE(second.waitForText("Path to zavi = " + (bbs() / "zavi").string()));
        second.send("y");
        EXPECT_EQ(second.waitForExit(), 1) << second.screen().screenText();
        EXPECT_EQ(second.screen().rowText(6),
                  "Another setup is running in " + bbs().string() + ".");
        EXPECT_EQ(second.screen().rowText(7),
                  "Only one at a time can change its ZAVI.CFG; nothing was changed.");
        EXPECT_TRUE(linesAndEcho(second.modes()));
        EXPECT_EQ(filesIn(bbs()), before);

        // The first session goes on undisturbed to its end.
        for (const char* shown :
             {"SPITFIRE WORK directory is: W", "SPITFIRE DISPLAY directory is: D",
              "Number of nodes is: 0", "The display will be cleared: Y",
              "The display will be paused: N", "<S>ecurity or <T>imes On, you entered: S",
              "re-configure the colors?", "Old ZAVI.CFG written to ZAVI.OLD..."}) {
            answer(shown, "\r");
        }
        expectFarewell();
        EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"), previous);
        EXPECT_EQ(readFileBytes(bbs() / "ZAVI.OLD"), previous);
        EXPECT_FALSE(fs::exists(bbs() / "ZAVI.TMP"));
        fs::remove(bbs() / "ZAVI.OLD");
    }
}

// A configuration written by zavicfg, read by the real zavi into the bulletin
// the sysop chose.
TEST_F(SetupTerminalTest, GeneratorReadsTheConfigurationItWrote) {
    Board board;
    board.programDirectory = "bbs";
    board.users = {person("Ann Smith", "Springfield", 20)};
    BoardNode caller;
    caller.userIndex = 0;
    BoardNode idle;
    board.nodes = {caller, idle};
    layOutBoard(board, root_);
    fs::remove(bbs() / "ZAVI.CFG");  // zavicfg makes its own

    start();
    newFileStart();
    newSettings((root_ / "work").string(), (root_ / "display").string(), "2");
    nodePair(1, "Nobody on node one", "0");
    nodePair(2, "Node two is free - call now", "10");
    answer("New ZAVI.CFG written...", "\r");
    expectFarewell();

    TerminalSession generator(
        SessionOptions{{(bbs() / "zavi").string()}, (root_ / "host").string(), {}});
    ASSERT_EQ(generator.waitForExit(), 0) << generator.screen().screenText();
    const std::optional<std::string> bulletin = readFileBytes(root_ / "display" / "SFNOD1.BBS");
    ASSERT_TRUE(bulletin);
    EXPECT_NE(bulletin->find("Ann Smith"), std::string::npos) << *bulletin;
    EXPECT_NE(bulletin->find("Node two is free - call now"), std::string::npos) << *bulletin;
    EXPECT_EQ(bulletin->find("Nobody on node one"), std::string::npos) << *bulletin;
    EXPECT_NE(bulletin->find("Sec"), std::string::npos) << *bulletin;  // last field S
    EXPECT_EQ(bulletin->substr(0, 1), "\x0C");                         // clear flag Y
    const std::optional<std::string> colour = readFileBytes(root_ / "display" / "SFNOD1.CLR");
    ASSERT_TRUE(colour);
    EXPECT_NE(colour->find("\033[1;36mAnn Smith"), std::string::npos) << *colour;
}

// ---- What the replaced ZAVI.CFG keeps ------------------------------------------

struct FileState {
    std::uint32_t mode;
    std::uint32_t owner;
    std::uint32_t group;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return FileState{info.st_mode & 07777u, info.st_uid, info.st_gid};
}

// Every entry below `directory`, with a link's target or a file's bytes.
std::map<std::string, std::string> treeOf(const fs::path& directory) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = entry.path().lexically_relative(directory).string();
        if (entry.is_symlink()) {
            tree[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            tree[name] = readFileBytes(entry.path()).value_or("<unreadable>");
        } else {
            tree[name] = "<dir>";
        }
    }
    return tree;
}

// Sets the process's umask for as long as it lives; a program started
// meanwhile inherits it.
class Umask {
  public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

  private:
    mode_t saved_;
};

// The screens of a session that loads a configuration (its work and display
// directories and node count as shown) and accepts all of it, from the first
// setting to the closing notice; Enter answers each.
std::vector<std::string> acceptingLoaded(const std::string& work, const std::string& display,
                                         int nodes) {
    std::vector<std::string> screens = {"SPITFIRE WORK directory is: " + work,
                                        "SPITFIRE DISPLAY directory is: " + display,
                                        "Number of nodes is: " + std::to_string(nodes),
                                        "The display will be cleared: Y",
                                        "The display will be paused: N",
                                        "<S>ecurity or <T>imes On, you entered: S",
                                        "re-configure the colors?"};
    for (int node = 1; node <= nodes; ++node) {
        screens.push_back("Message that will be shown to callers on Node" + std::to_string(node) +
                          " of");
    }
    screens.push_back("Old ZAVI.CFG written to ZAVI.OLD...");
    return screens;
}

TEST_F(SetupTerminalTest, TheReplacedConfigurationKeepsItsModeOwnerAndGroup) {
    const bool root = ::geteuid() == 0;
    struct Case {
        std::string name;
        std::optional<FileState> before;  // none: a new file
        mode_t umask;
        FileState after;  // the owner and group only when running as root
    };
    const FileState self{0, ::geteuid(), ::getegid()};
    const std::vector<Case> cases = {
        {"group-readable, of another owner and group", FileState{0640, 1234, 5678}, 022,
         FileState{0640, 1234, 5678}},
        {"world-readable under a strict umask", FileState{0644, self.owner, self.group}, 077,
         FileState{0644, self.owner, self.group}},
        {"owner-only", FileState{0600, 4321, 4321}, 022, FileState{0600, 4321, 4321}},
        {"a new file gets the usual mode", std::nullopt, 027,
         FileState{0640, self.owner, self.group}},
    };
    const std::string previous = fileLines(withDefaultColours({"w", "d", "0", "YNS"}));
    const std::string written = fileLines(withDefaultColours({"W", "D", "0", "YNS"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bbs() / "ZAVI.CFG");
        fs::remove(bbs() / "ZAVI.OLD");
        if (c.before) {
            writeFileBytes(bbs() / "ZAVI.CFG", previous);
            if (root) {
                ASSERT_EQ(::chown((bbs() / "ZAVI.CFG").c_str(), c.before->owner, c.before->group),
                          0);
            }
            ASSERT_EQ(::chmod((bbs() / "ZAVI.CFG").c_str(), c.before->mode), 0);
        }
        {
            const Umask mask(c.umask);
            start();
        }
        if (c.before) {
            answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
            answer("Path to zavi =", "y");
            for (const std::string& shown : acceptingLoaded("W", "D", 0)) {
                answer(shown, "\r");
            }
        } else {
            newFileStart();
            newSettings("w", "d", "0");
            answer("New ZAVI.CFG written...", "\r");
        }
        expectFarewell();
        EXPECT_EQ(readFileBytes(bbs() / "ZAVI.CFG"), written);
        const FileState state = stateOf(bbs() / "ZAVI.CFG");
        EXPECT_EQ(state.mode, c.after.mode);
        if (root) {
            EXPECT_EQ(state, c.after);
        }
    }
}

// bbs/ZAVI.CFG is a link into etc/: the link stays, its target is replaced,
// and the other files lie beside the target.
// Twin in process: SymbolicLinks.AZaviCfgLinkStaysALinkAndItsTargetIsReplaced.
TEST_F(SetupTerminalTest, AZaviCfgLinkStaysALinkWhoseTargetIsReplaced) {
    const fs::path etc = root_ / "etc";
    const std::string previous = fileLines(withDefaultColours({"w", "d", "0", "YNS"}));
    writeFileBytes(etc / "ZAVI.CFG", previous);
    ASSERT_EQ(::chmod((etc / "ZAVI.CFG").c_str(), 0640), 0);
    fs::create_symlink("../etc/ZAVI.CFG", bbs() / "ZAVI.CFG");
    const std::map<std::string, std::string> linkDirectory = treeOf(bbs());
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("ZAVI.CFG is a link to " + (etc / "ZAVI.CFG").string(), "");
    EXPECT_EQ(screen().rowText(6), "Path to zavi = " + (bbs() / "zavi").string());
    session_->send("y");
    for (const std::string& shown : acceptingLoaded("W", "D", 0)) {
        answer(shown, "\r");
    }
    expectFarewell();
    EXPECT_EQ(treeOf(bbs()), linkDirectory);
    EXPECT_EQ(treeOf(etc), (std::map<std::string, std::string>{
                               {"ZAVI.CFG", fileLines(withDefaultColours({"W", "D", "0", "YNS"}))},
                               {"ZAVI.OLD", previous}}));
    EXPECT_EQ(stateOf(etc / "ZAVI.CFG").mode, 0640u);
}

// The operator typed a directory after ZAVI.CFG was missing beside the
// generator; the defaults replace the ZAVI.CFG found there, which is kept.
// Twin in process: SetupRunTest.NewFileFlagSurvivesATypedDirectory.
TEST_F(SetupTerminalTest, AFileInATypedDirectoryIsKeptWhenTheDefaultsReplaceIt) {
    const fs::path other = root_ / "other";
    const std::string previous = fileLines(withDefaultColours({"KEEP", "ME", "0", "YNS"}));
    writeFileBytes(other / "ZAVI.CFG", previous);
    start();
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("Path to zavi = " + (bbs() / "zavi").string(), "y");
    answer("We will create " + (bbs() / "ZAVI.CFG").string() + " as a new file!", "\r");
    answer("New ZAVI.CFG directory is: " + bbs().string(), "n");
    answer("Enter path to read/write ZAVI.CFG directory:", other.string() + "\r");
    answer("New ZAVI.CFG directory is: " + upperCase(other.string()), "y");
    newSettings("w", "d", "0");
    answer("Old ZAVI.CFG written to ZAVI.OLD...", "");
    EXPECT_TRUE(screen().contains("New ZAVI.CFG written..."));
    session_->send("\r");
    expectFarewell();
    EXPECT_EQ(readFileBytes(other / "ZAVI.OLD"), previous);
    EXPECT_EQ(readFileBytes(other / "ZAVI.CFG"),
              fileLines(withDefaultColours({"W", "D", "0", "YNS"})));
    EXPECT_FALSE(fs::exists(bbs() / "ZAVI.CFG"));
}

// The layout of a package: the program in usr/lib/zavi reached through
// usr/bin/zavi, its ZAVI.CFG a link into etc/zavi (relative links, so that
// the layout works below any root). The setup writes etc/zavi alone and
// leaves usr as it was; the generator, started through usr/bin/zavi, reads
// what it wrote.
TEST_F(SetupTerminalTest, APackagedLayoutIsConfiguredInEtcAndReadByTheGenerator) {
    const fs::path package = root_ / "pkg";
    const fs::path lib = package / "usr/lib/zavi";
    const fs::path etc = package / "etc/zavi";
    fs::create_directories(package / "usr/bin");
    fs::create_directories(lib);
    fs::create_directories(etc);
    installCopy(builtProgram("zavi"), lib / "zavi");
    fs::create_symlink("../lib/zavi/zavi", package / "usr/bin/zavi");
    fs::create_symlink("../../../etc/zavi/ZAVI.CFG", lib / "ZAVI.CFG");
    const std::map<std::string, std::string> usr = treeOf(package / "usr");

    Board board;
    board.programDirectory = "unused";
    board.users = {person("Ann Smith", "")};
    BoardNode caller;
    caller.userIndex = 0;
    board.nodes = {caller, BoardNode{}};
    layOutBoard(board, root_);

    // A first session makes the configuration.
    start((package / "usr/bin").string());
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("ZAVI.CFG is a link to " + (etc / "ZAVI.CFG").string(), "");
    EXPECT_EQ(screen().rowText(6), "Path to zavi = " + (lib / "zavi").string());
    session_->send("y");
    answer("We will create " + (etc / "ZAVI.CFG").string() + " as a new file!", "\r");
    answer("New ZAVI.CFG directory is: " + lib.string(), "y");
    newSettings((root_ / "work").string(), (root_ / "display").string(), "2");
    nodePair(1, "Nobody on node one", "0");
    nodePair(2, "Node two is free", "0");
    answer("New ZAVI.CFG written...", "\r");
    expectFarewell();
    const std::optional<std::string> made = readFileBytes(etc / "ZAVI.CFG");
    ASSERT_TRUE(made);
    EXPECT_EQ(treeOf(package / "usr"), usr);
    EXPECT_EQ(treeOf(etc), (std::map<std::string, std::string>{{"ZAVI.CFG", *made}}));

    // A second one edits it: the first one is kept beside it.
    start((package / "usr/bin").string());
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("ZAVI.CFG is a link to " + (etc / "ZAVI.CFG").string(), "y");
    for (const std::string& shown : acceptingLoaded(upperCase((root_ / "work").string()),
                                                    upperCase((root_ / "display").string()), 2)) {
        answer(shown, "\r");
    }
    expectFarewell();
    EXPECT_EQ(treeOf(package / "usr"), usr);
    EXPECT_EQ(treeOf(etc),
              (std::map<std::string, std::string>{{"ZAVI.CFG", *made}, {"ZAVI.OLD", *made}}));

    // The generator, started through the link as a host starts it, looks
    // beside its real file and follows ZAVI.CFG's link to what was written.
    TerminalSession generator(
        SessionOptions{{(package / "usr/bin/zavi").string()}, (root_ / "host").string(), {}});
    ASSERT_EQ(generator.waitForExit(), 0) << generator.screen().screenText();
    const std::optional<std::string> bulletin = readFileBytes(root_ / "display" / "SFNOD1.BBS");
    ASSERT_TRUE(bulletin);
    EXPECT_NE(bulletin->find("Ann Smith"), std::string::npos) << *bulletin;
    EXPECT_NE(bulletin->find("Node two is free"), std::string::npos) << *bulletin;
    EXPECT_EQ(treeOf(package / "usr"), usr);
}

}  // namespace
}  // namespace zavi::testing
