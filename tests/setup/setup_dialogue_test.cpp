// The setup program run in-process on the platform double: scripted keys in,
// the exact bytes it writes and the files it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_reader.h"
#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "setup/colour_editor.h"
#include "setup/config_directory.h"
#include "setup/console.h"
#include "setup/dialogue.h"
#include "setup/setup_failure.h"
#include "setup/write_back.h"
#include "support/fake_platform.h"
#include "support/setup_files.h"
#include "support/test_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::FakePlatform;
using testing::fileLines;
using testing::installGenerator;
using testing::withDefaultColours;

// Moves the cursor to row 6, column 1 and erases from there to the end of the screen. Rows 1 to 5
// keep the banner, and each occurrence marks the start of a new dialogue screen, which is what
// screensOf cuts the output at.
constexpr std::string_view kClear = "\033[6;1H\033[J";

// Wraps the text in the bold white sequence and a reset. Empty text still gives both sequences, so
// bright("") is what a confirmation of an empty loaded value has to contain.
std::string bright(std::string_view text) {
    return "\033[1;37m" + std::string(text) + "\033[0m";
}

// What was written after each clearing of the dialogue region; element 0 is
// everything before the first.
std::vector<std::string> screensOf(const std::string& output) {
    // With n clearings the result has n + 1 elements, and text with none comes back whole as
    // element 0. Two clearings in a row give an empty string, so screens that show nothing still
    // count in the indices the tests use.
    std::vector<std::string> screens;
    std::size_t start = 0;
    for (;;) {
        std::size_t next = output.find(kClear, start);
        // At the last piece next is npos, so the length is a huge number that substr cuts to what
        // is left. This is why the piece is stored before the test for the end.
        screens.push_back(output.substr(start, next - start));
        if (next == std::string::npos) {
            return screens;
        }
        start = next + kClear.size();
    }
}

// A setting's confirmation screen. The question carries no line end because the program waits for
// the key on the same line.
std::string confirmation(std::string_view text) {
    return crlf(std::string(text) + "\n") + "Is this correct? [Y/n] ";
}

// The generator lies in <root>/bbs, which PATH names; ZAVI.CFG belongs there.
class SetupRunTest : public ::testing::Test {
  protected:
    void SetUp() override { installGenerator(fake); }

    // Plays the keys as one script for the whole session and returns the exit code. Each prompt
    // takes its keys from the front, so a question added to or removed from the dialogue shifts
    // every answer after it.
    int run(std::string keys) {
        fake.keys = std::move(keys);
        return runSetup(fake);
    }

    std::vector<std::string> screens() const { return screensOf(fake.stdoutBytes); }
    std::string bbs(std::string_view name) const {
        return fake.path("bbs") + "/" + std::string(name);
    }
    // Gives the contents of a file beside the generator, or an empty optional when it does not
    // exist. EXPECT_FALSE(file(...)) therefore tests for absence: an existing file of no bytes
    // would still hold a value.
    std::optional<std::string> file(std::string_view name) const {
        return fake.readFile("bbs/" + std::string(name));
    }

    FakePlatform fake;
};

// Keys up to the first fixed setting for a new file: driver yes, path yes,
// the notice's key, directory yes.
constexpr std::string_view kNewFileStart = "yy\ry";
// The same when ZAVI.CFG is found: driver yes, path yes.
constexpr std::string_view kLoadedStart = "yy";
// Fixed settings of a new file and the colour editor's "no".
std::string newSettings(std::string_view nodes) {
    // After the node count's line end the keys are: y for the count; y and y for the clear flag
    // and its confirmation; n and y for the pause flag; s and y for the last field; n to leave the
    // colours alone. The file then gets the flags YNS.
    return "c:\\work\ny"
           "c:\\display\ny" +
           std::string(nodes) + "\nyyynysyn";
}

// ---- Whole runs ------------------------------------------------------------------

// Twin on a terminal: SetupTerminalTest.NewConfigurationEndToEnd (a changed
// prompt is changed in both).
TEST_F(SetupRunTest, NewConfigurationScreensAndFileByteForByte) {
    const int code = run(std::string(kNewFileStart) + newSettings("1") +
                         "Free for a call\n10\ny"  // node 1
                         "\r");                    // after "New ZAVI.CFG written..."
    ASSERT_EQ(code, 0) << fake.stdoutBytes;

    const std::string dir = fake.path("bbs");
    ColourSet colours = defaultColours();
    std::string spinner;
    const std::string frames[4] = {"\xB3\b", "/\b", "\xC4\b", "\\\b"};
    for (int i = 0; i < 15 * 3 + 1; ++i) {
        spinner += frames[i % 4];
    }
    const std::vector<std::string> expected = {
        "",  // banner, checked below
        crlf("You MUST have ANSI.SYS (or equivalent) loaded to run this program!\n") +
            "Do you have ANSI.SYS loaded? [Y/n] ",
        confirmation("Path to zavi = " + bright(dir + "/zavi")),
        crlf("Cannot open: \a\"" + bright(dir + "/ZAVI.CFG") + "\"\nWe will create " +
             bright(dir + "/ZAVI.CFG") + " as a new file!\n\n< ENTER > "),
        confirmation("New ZAVI.CFG directory is: " + bright(dir)),
        crlf("Enter path to SPITFIRE work directory: \n"),
        confirmation("SPITFIRE WORK directory is: " + bright("C:\\WORK")),
        crlf("Enter path to SPITFIRE display directory: \n"),
        confirmation("SPITFIRE DISPLAY directory is: " + bright("C:\\DISPLAY")),
        crlf("Enter number of nodes on your BBS: \n"),
        confirmation("Number of nodes is: " + bright("1")),
        "Do you want the display cleared? [y/n]: ",
        confirmation("The display will be cleared: " + bright("Y")),
        "Do you want the display paused? [y/n]: ",
        confirmation("The display will be paused: " + bright("N")),
        crlf("The last field of the display can either be the\n"
             "caller's security level, or number of calls.\n\n"
             "      <S>ecurity Level     <T>imes On       \n\n"
             "Please enter your preference. [s/t]: "),
        confirmation("<S>ecurity or <T>imes On, you entered: " + bright("S")),
        crlf(colourPreviewText(colours, true) + "This is how the CLR display will look.\n" +
             "\aDo you want to re-configure the colors? [y/N] "),
        "",  // the fixed lines go to ZAVI.TMP
        crlf("Enter message to show for " + bright("Node1") + " when no caller is on:\n" +
             "....+....1....+....2....+....3....+....4 (limit 40 chars)\n"),
        "Enter private security level for " + bright("Node1") + ": ",
        crlf("Message that will be shown to callers on Node1 of\nsecurity level " + bright("10") +
             " or above will be:\n\n" + bright("Free for a call") +
             "\n\nIs this what you want? [Y/n] "),
        "",  // before the copy of ZAVI.TMP
        "Closing file(s). . . " + spinner + "\r\n",
        crlf("New ZAVI.CFG written...\n\n< ENTER > "),
        "\033[r\033[6;1HThank you for using ZAVI & ZAVICFG!\r\n",
    };
    std::vector<std::string> shown = screens();
    shown[0] = "";  // the banner has a test of its own
    EXPECT_EQ(shown, expected);

    EXPECT_EQ(file("ZAVI.CFG"),
              fileLines(withDefaultColours({"C:\\WORK", "C:\\DISPLAY", "1", "YNS"})) +
                  fileLines({"Free for a call", "10"}));
    EXPECT_FALSE(file("ZAVI.OLD"));
    EXPECT_FALSE(file("ZAVI.TMP"));
    EXPECT_FALSE(file("ZAVI.NEW"));
    EXPECT_FALSE(fake.keyInputActive);
    EXPECT_EQ(fake.restoreSequence, "");
}

TEST_F(SetupRunTest, BannerBytes) {
    // The shortest session that still draws the banner: no to the driver question, then the key
    // that leaves the advice screen.
    run("n\r");
    const std::string banner = screens()[0];
    // The frame is 58 columns wide inside its corners. The middle row fills the same width: 11
    // blanks, 1 + 17 + 1 for the bracketed program name, a blank, 16 for the date and 11 blanks
    // make 58. A name or date of another length needs its padding changed, or the right border
    // moves.
    const std::string rule(58, '\xC4');
    const std::string yellow = "\033[0;93;40m";
    // The last sequence limits scrolling to rows 6 to 25. It has to agree with kClear, which
    // starts at row 6, so that long dialogue text scrolls without taking the banner along.
    EXPECT_EQ(banner,
              "\033[0m\r\n\033[2J"
              "\033[1;1H" +
                  yellow + "         \xD6" + rule +
                  "\xB7"
                  "\033[2;1H" +
                  yellow +
                  "         \xBA           "
                  "\033[0;97;40m\xAF\033[0;96;40mZAVICFG.EXE v1.01\033[0;97;40m\xAE" +
                  yellow +
                  " "
                  "\033[0;91;40mOctober 15, 1992" +
                  yellow +
                  "           \xBA"
                  "\033[3;1H" +
                  yellow + "         \xD3" + rule +
                  "\xBD"
                  "\033[4;1H\033[0;97;46m               -=\xFE "
                  "\033[0;30;46mZAVI Complimentary Configuration Program "
                  "\033[0;97;46m\xFE=-                \033[0m"
                  "\033[6;25r");
}

// Twin on a terminal: SetupTerminalTest.ExistingConfigurationAcceptedWithEnter.
TEST_F(SetupRunTest, ExistingConfigurationAcceptedWithEnter) {
    // Lower-case directories and flags, colours that differ from the defaults and one pair more
    // than the three nodes need. Each of these must come through the rewriting in its own way:
    // upper-cased, unchanged or dropped.
    const std::string previous = fileLines({"c:\\sf\\work",
                                            "c:\\sf\\display",
                                            "3",
                                            "ynt",
                                            "1;31",
                                            "1;32",
                                            "0;33",
                                            "37",
                                            "1;35",
                                            "1;36",
                                            "1;37",
                                            "1;30",
                                            "0;31",
                                            "Sysop only",
                                            "255",
                                            "Open",
                                            "0",
                                            "Free node",
                                            "10",
                                            "left over",
                                            "1"});
    fake.writeFile("bbs/ZAVI.CFG", previous);
    // Enter at every confirmation, the colour editor's question and the end.
    const int code =
        run(std::string(kLoadedStart) + std::string(6, '\r') + "\r" + std::string(3, '\r') + "\r");
    ASSERT_EQ(code, 0) << fake.stdoutBytes;

    // 13 fixed lines and three pairs are written. The fourth pair, "left over" and "1", is beyond
    // the node count and disappears from the new file.
    EXPECT_EQ(file("ZAVI.CFG"),
              fileLines({"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "3", "YNT", "1;31", "1;32", "0;33",
                         "37", "1;35", "1;36", "1;37", "1;30", "0;31", "Sysop only", "255", "Open",
                         "0", "Free node", "10"}));
    // The backup is compared with the original text, so it still holds the lower-case values and
    // the pair that was dropped.
    EXPECT_EQ(file("ZAVI.OLD"), previous);
    EXPECT_FALSE(file("ZAVI.TMP"));
    EXPECT_FALSE(file("ZAVI.NEW"));

    const std::vector<std::string> shown = screens();
    // Found at once: loading follows the path confirmation without a clear.
    EXPECT_EQ(shown[3], crlf("Reading in current ZAVI.CFG file...\n"));
    // A loaded file has no typing prompts, so the confirmations follow each other directly from
    // screen 4: work, display, node count, clear, pause and last field are screens 4 to 9.
    EXPECT_EQ(shown[4], confirmation("SPITFIRE WORK directory is: " + bright("C:\\SF\\WORK")));
    EXPECT_EQ(shown[7], confirmation("The display will be cleared: " + bright("Y")));
    EXPECT_EQ(shown[9], confirmation("<S>ecurity or <T>imes On, you entered: " + bright("T")));
    EXPECT_EQ(shown[12], crlf("Message that will be shown to callers on Node1 of\nsecurity level " +
                              bright("255") + " or above will be:\n\n" + bright("Sysop only") +
                              "\n\nIs this what you want? [Y/n] "));
    // The last screen is the farewell, so the notice about the written files is the one before it.
    // The second line appears only when a previous file was kept.
    EXPECT_EQ(shown[shown.size() - 2],
              crlf("New ZAVI.CFG written...\nOld ZAVI.CFG written to ZAVI.OLD...\n\n< ENTER > "));
}

TEST_F(SetupRunTest, SpinnerRunsOnThroughBothCopies) {
    fake.writeFile("bbs/ZAVI.CFG", fileLines(withDefaultColours({"W", "D", "0", "YYS"})));
    ASSERT_EQ(run(std::string(kLoadedStart) + "yyyyyyn\r"), 0) << fake.stdoutBytes;
    const std::string frames[4] = {"\xB3\b", "/\b", "\xC4\b", "\\\b"};
    std::string first, second;
    // The frame number is carried from the first loop into the second, as the program carries it
    // from the backup's copy into the new file's. With no nodes each copy has 13 lines and so 13 *
    // 3 + 1 = 40 frames.
    int frame = 0;
    for (int i = 0; i < 13 * 3 + 1; ++i) {
        first += frames[frame++ % 4];
    }
    for (int i = 0; i < 13 * 3 + 1; ++i) {
        second += frames[frame++ % 4];
    }
    const std::vector<std::string> shown = screens();
    // Counted from the end, because the tail is fixed: the farewell is n - 1, the notice n - 2,
    // the new file's copy n - 3 and the backup's copy n - 5, with one screen between the two
    // copies.
    const std::size_t n = shown.size();
    EXPECT_EQ(shown[n - 5], "Closing file(s). . . " + first + "\r\n");
    EXPECT_EQ(shown[n - 3], "Closing file(s). . . " + second + "\r\n");
}

// Twin on a terminal: SetupTerminalTest.ConsoleDriverRefusal.
TEST_F(SetupRunTest, ConsoleDriverRefusalTouchesNoFile) {
    for (const std::string key : {"n", "N"}) {
        // A fresh platform without installGenerator: its root has to be empty from the start for
        // the check at the end to show that the session created nothing.
        FakePlatform local;
        local.utf8 = false;
        // The second key is an x, not Enter: the screen that says "< ENTER >" goes on with it all
        // the same.
        local.keys = key + "x";
        ASSERT_EQ(runSetup(local), 0);
        const std::vector<std::string> shown = screensOf(local.stdoutBytes);
        // Banner, question, advice and farewell. A fifth screen would mean that the session went
        // on to look for the generator.
        ASSERT_EQ(shown.size(), 4u) << key;
        EXPECT_EQ(shown[2],
                  crlf("You will need to put the following line into your CONFIG.SYS:\n"
                       "\nDEVICE = C:\\DOS\\ANSI.SYS\n"
                       "\nMake sure that you have a C:\\DOS directory, and it contains ANSI.SYS.\n"
                       "You will then need to reboot your system for it to take effect.\n"
                       "If you need more information about ANSI.SYS, please look it up \n"
                       "in your DOS reference manuals.\n\n< ENTER > "));
        EXPECT_EQ(shown[3], "\033[r\033[6;1HThank you for using ZAVI & ZAVICFG!\r\n");
        EXPECT_TRUE(fs::is_empty(local.root())) << key;
    }
}

// The generator is named as its file is called: a DOS edition's ZAVI.EXE
// found along PATH is ZAVI.EXE, the Linux program zavi (above).
TEST_F(SetupRunTest, TheGeneratorFoundIsNamedAsItsFileIsCalled) {
    fake.writeFile("dos/ZAVI.EXE", "x");
    fs::permissions(fake.root() / "dos/ZAVI.EXE", fs::perms::owner_all);
    fake.env["PATH"] = fake.path("dos");
    EXPECT_EQ(run("y"), 1);
    EXPECT_TRUE(screens()[2].starts_with(
        confirmation("Path to ZAVI.EXE = " + bright(fake.path("dos/ZAVI.EXE")))))
        << screens()[2];
}

// Twin on a terminal (with the next test):
// SetupTerminalTest.GeneratorNotOnPathAndTypedDirectoryWithoutConfiguration.
TEST_F(SetupRunTest, GeneratorNotFoundLeadsToTypedDirectory) {
    fake.env["PATH"] = fake.path("elsewhere");
    fake.writeFile("typed/ZAVI.CFG", fileLines(withDefaultColours({"W", "D", "0", "YYS"})));
    const std::string typed = fake.path("typed");
    const int code = run("y\r" + typed +
                         "\ny"
                         "yyyyyy"
                         "n"
                         "\r");
    ASSERT_EQ(code, 0) << fake.stdoutBytes;
    const std::vector<std::string> shown = screens();
    EXPECT_EQ(shown[2], crlf("\a\"zavi\" not found within PATH!\n\n< ENTER > "));
    EXPECT_EQ(shown[3], crlf("Enter path to read/write ZAVI.CFG directory: \n"));
    // The typed directory is upper-cased; the platform finds it in any case.
    // The typed directory is loaded from at once after its confirmation.
    EXPECT_EQ(shown[4], confirmation("New ZAVI.CFG directory is: " + bright(upperCase(typed))) +
                            crlf("Reading in current ZAVI.CFG file...\n"));
    EXPECT_EQ(fake.readFile("typed/ZAVI.OLD"),
              fileLines(withDefaultColours({"W", "D", "0", "YYS"})));
}

TEST_F(SetupRunTest, RejectedPathLeadsToTypedDirectory) {
    // The two files differ in their work directory, so the confirmation screen shows which of them
    // was loaded.
    fake.writeFile("bbs/ZAVI.CFG", fileLines(withDefaultColours({"FROM BBS", "D", "0", "YYS"})));
    fake.writeFile("other/ZAVI.CFG",
                   fileLines(withDefaultColours({"FROM OTHER", "D", "0", "YYS"})));
    // Path rejected, a first typed directory rejected, the second accepted.
    ASSERT_EQ(run("yn" + fake.path("wrong") + "\nn" + fake.path("other") +
                  "\ny"
                  "yyyyyyn\r"),
              0)
        << fake.stdoutBytes;
    // Screen 6, because the refused path adds a prompt and a confirmation: banner, driver, path,
    // prompt, "wrong", prompt, "other". The directory "wrong" does not exist, which does not
    // matter, since a directory is loaded from only after its confirmation.
    EXPECT_EQ(screens()[6],
              confirmation("New ZAVI.CFG directory is: " + bright(upperCase(fake.path("other")))) +
                  crlf("Reading in current ZAVI.CFG file...\n"));
    EXPECT_EQ(screens()[7], confirmation("SPITFIRE WORK directory is: " + bright("FROM OTHER")));
    EXPECT_TRUE(fake.readFile("other/ZAVI.OLD"));
    // The generator's own directory was refused, so the file there must be neither rewritten nor
    // backed up.
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(withDefaultColours({"FROM BBS", "D", "0", "YYS"})));
}

// Twin on a terminal: SetupTerminalTest.AFileInATypedDirectoryIsKeptWhenTheDefaultsReplaceIt.
TEST_F(SetupRunTest, NewFileFlagSurvivesATypedDirectory) {
    // ZAVI.CFG is missing beside the generator; the operator then names a
    // directory that has one. Its settings are not read: defaults it is. The
    // file there is kept as ZAVI.OLD before it is replaced.
    fake.writeFile("other/ZAVI.CFG", "KEEP\r\n");
    ASSERT_EQ(run("yy\rn" + fake.path("other") + "\ny" + newSettings("0") + "\r"), 0)
        << fake.stdoutBytes;
    EXPECT_EQ(fake.readFile("other/ZAVI.CFG"),
              fileLines(withDefaultColours({"C:\\WORK", "C:\\DISPLAY", "0", "YNS"})));
    EXPECT_EQ(fake.readFile("other/ZAVI.OLD"), "KEEP\r\n");
    // The one opening is the read for the backup. Loading the file from the typed directory would
    // have made it two.
    EXPECT_EQ(std::count(fake.opened.begin(), fake.opened.end(), "ZAVI.CFG"), 1);
    EXPECT_EQ(screens()[screens().size() - 2],
              crlf("New ZAVI.CFG written...\nOld ZAVI.CFG written to ZAVI.OLD...\n\n< ENTER > "));
}

// Twin on a terminal:
// SetupTerminalTest.GeneratorNotOnPathAndTypedDirectoryWithoutConfiguration.
TEST_F(SetupRunTest, TypedDirectoryWithoutConfigurationEndsWithCode1) {
    const std::string typed = fake.path("empty");
    fs::create_directories(fake.root() / "empty");
    // The script ends with the confirmation, so the session has to stop by itself there. A file
    // that cannot be opened for reading gives code 1, while one that cannot be created or written
    // gives 255.
    EXPECT_EQ(run("yn" + typed + "\ny"), 1);
    // The typed directory is confirmed upper-cased, as typed; the file that
    // cannot be opened is named as the system names it.
    const std::string path = typed + "/ZAVI.CFG";
    EXPECT_EQ(screens().back(),
              confirmation("New ZAVI.CFG directory is: " + bright(upperCase(typed))) +
                  crlf("Reading in current ZAVI.CFG file...\nCannot open: " + bright(path) +
                       "\nNo such file or directory.\n") +
                  "\0337\033[r\0338\033[0m");
    // The failure comes before the settings are asked for, so not even ZAVI.TMP has been created.
    EXPECT_TRUE(fs::is_empty(fake.root() / "empty"));
}

// ---- Fixed settings --------------------------------------------------------------

TEST_F(SetupRunTest, OnlyNRejectsAndOneKeyAnswersAreTakenAsPressed) {
    // Work directory: typed, rejected with N, typed again, accepted with a
    // stray key. Display: rejected with n. Node count accepted with Enter.
    // Clear flag answered x, pause flag y, last field t.
    const std::string keys = std::string(kNewFileStart) +
                             "first\nNsecond\nq"
                             "d1\nnd2\n\r"
                             "0\nY"
                             "x "
                             "y\x1B"  // the space and Escape are taken as yes
                             "t\n"
                             "n\r";
    ASSERT_EQ(run(keys), 0) << fake.stdoutBytes;
    // The answer x is stored as X: the clear flag is not limited to y and n. Of the two typed
    // values for each directory only the accepted one reaches the file.
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(withDefaultColours({"SECOND", "D2", "0", "XYT"})));
}

TEST_F(SetupRunTest, ControlKeysAreRefusedAsFlags) {
    // Enter (CR and LF), Escape and Ctrl-Z would break ZAVI.CFG's lines.
    ASSERT_EQ(run(std::string(kNewFileStart) + "w\nyd\ny0\ny" + "\r\n\x1B\x1Ay" + "y" + "yy" +
                  "sy" + "n\r"),
              0)
        << fake.stdoutBytes;
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(withDefaultColours({"W", "D", "0", "YYS"})));
    // Screen 11 is the clear flag's question. It holds one bell for each refused key, and CR and
    // LF count as two; the question is not cleared in between.
    EXPECT_NE(screens()[11].find("\a\a\a\a"), std::string::npos) << screens()[11];
}

TEST_F(SetupRunTest, TypedValuesLongerThanTheirWidthsAreRefusedAndAskedAgain) {
    const std::string longDirectory(50, 'w');
    // Each limit is tried from one side and then the other: 50 letters are refused and 49 taken,
    // "1000" is refused before "1", and "123456" before "12345". The node text is treated
    // differently: its 50 letters are cut to 40 and not asked for again, so the script has only
    // one line for it.
    const std::string keys = std::string(kNewFileStart) + longDirectory + "\n" +
                             std::string(49, 'w') + "\ny" + "d\ny" + "1000\n1\ny" + "yynysyn" +
                             std::string(50, 'a') + "\n" + "123456\n12345\ny\r";
    ASSERT_EQ(run(keys), 0) << fake.stdoutBytes;
    const std::vector<std::string> shown = screens();
    // The refusal is written below the prompt without clearing, so the prompt, the bell and the
    // message share one screen and the later indices do not move.
    EXPECT_EQ(shown[5], crlf("Enter path to SPITFIRE work directory: \n"
                             "\aThat is too long: at most 49 characters. Please type it again:\n"));
    EXPECT_EQ(file("ZAVI.CFG"),
              fileLines(withDefaultColours({upperCase(std::string(49, 'w')), "D", "1", "YNS"})) +
                  fileLines({std::string(40, 'a'), "12345"}));
}

// Twin on a terminal: SetupTerminalTest.NodeCountZeroWritesTheFixedLinesOnly.
TEST_F(SetupRunTest, NodeCountWithoutDigitsAsksNoNodes) {
    // Three texts that come to no nodes: zero, no number at all, and a negative number. The script
    // holds no node answers, so a session that asked for one would take the last Enter for it and
    // then run out of input.
    for (const std::string count : {"0", "abc", "-5"}) {
        FakePlatform local;
        installGenerator(local);
        local.keys = std::string(kNewFileStart) + newSettings(count) + "\r";
        ASSERT_EQ(runSetup(local), 0) << count;
        // The count is written back as it was typed, even "abc", and only the number of node pairs
        // follows from its value.
        EXPECT_EQ(local.readFile("bbs/ZAVI.CFG"),
                  fileLines(withDefaultColours({"C:\\WORK", "C:\\DISPLAY", count, "YNS"})))
            << count;
        EXPECT_EQ(local.stdoutBytes.find("Enter message"), std::string::npos) << count;
    }
}

// ---- Loaded files ----------------------------------------------------------------

// Twin on a terminal: SetupTerminalTest.LoadedFileWithFewerPairsThanNodes.
TEST_F(SetupRunTest, LoadedFileWithFewerPairsThanNodesShowsEmptyPairs) {
    const std::string previous =
        fileLines(withDefaultColours({"W", "D", "3", "YYS"})) + fileLines({"Node one", "5"});
    fake.writeFile("bbs/ZAVI.CFG", previous);
    // Nodes 1 and 2 accepted as loaded, node 3 rejected and typed.
    ASSERT_EQ(run(std::string(kLoadedStart) + "yyyyyyn" + "yyNThird\n7\ny\r"), 0)
        << fake.stdoutBytes;
    // Node 2 had no pair in the file and is written as two empty lines. They hold its place:
    // without them node 3's pair would be read as node 2's.
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(withDefaultColours({"W", "D", "3", "YYS"})) +
                                    fileLines({"Node one", "5", "", "", "Third", "7"}));
    EXPECT_EQ(file("ZAVI.OLD"), previous);
    EXPECT_NE(
        fake.stdoutBytes.find(crlf("Message that will be shown to callers on Node2 of\n"
                                   "security level " +
                                   bright("") + " or above will be:\n\n" + bright("") + "\n")),
        std::string::npos);
}

TEST_F(SetupRunTest, ShortLoadedFileReadsMissingLinesAsEmpty) {
    fake.writeFile("bbs/ZAVI.CFG", "c:\\w\r\nc:\\d\r\n");
    // Work and display accepted; the empty node count is typed; the empty
    // flags are typed; the colours are what the file had: empty.
    ASSERT_EQ(run(std::string(kLoadedStart) + "yyn0\ny" + "nyy" + "nny" + "nsy" + "n\r"), 0)
        << fake.stdoutBytes;
    EXPECT_EQ(screens()[6], confirmation("Number of nodes is: " + bright("")));
    EXPECT_EQ(file("ZAVI.CFG"),
              fileLines({"C:\\W", "C:\\D", "0", "YNS", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(SetupRunTest, LoadedValuesLongerThanTheirWidthsAreCut) {
    // The count is cut to three characters, so "0001" becomes "000" and means no nodes. The flags
    // lose their fourth letter, and "1;33;5" becomes "1;33". The directory of 45 letters is within
    // its limit of 49 and stays whole.
    const std::string previous =
        fileLines({std::string(45, 'w'), "d", "0001", "YNSX", "1;33;5", "1;34", "1;37", "1;36",
                   "1;36", "1;36", "1;33", "1;36", "1;36"});
    fake.writeFile("bbs/ZAVI.CFG", previous);
    // There are no keys for a node because the count is evaluated after it has been cut.
    ASSERT_EQ(run(std::string(kLoadedStart) + "yyyyyyn\r"), 0) << fake.stdoutBytes;
    EXPECT_EQ(file("ZAVI.CFG"),
              fileLines(withDefaultColours({std::string(45, 'W'), "D", "000", "YNS"})));
    EXPECT_EQ(file("ZAVI.OLD"), previous);
}

TEST_F(SetupRunTest, LoadedFileWithLfLineEndsAndLongNodeTexts) {
    fake.writeFile("bbs/ZAVI.CFG",
                   "w\nd\n1\nYYS\n1;33\n1;34\n1;37\n1;36\n1;36\n1;36\n1;33\n1;36\n1;36\n" +
                       std::string(50, 'x') + "\n1234567\n");
    ASSERT_EQ(run(std::string(kLoadedStart) + "yyyyyyny\r"), 0) << fake.stdoutBytes;
    // Lines ending in LF alone are read like the others and written back with CR and LF. The
    // security level is cut to five characters here, where a typed one of that length would be
    // refused.
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(withDefaultColours({"W", "D", "1", "YYS"})) +
                                    fileLines({std::string(40, 'x'), "12345"}));
}

// ---- Failures --------------------------------------------------------------------

const std::string kPreviousConfig =
    fileLines({"W", "D", "1", "YYS", "1;33", "1;34", "1;37", "1;36", "1;36", "1;36", "1;33", "1;36",
               "1;36", "Old text", "0"});
// Differs from kPreviousConfig only in node 1's pair, so comparing whole files tells an old one
// from a new one.
const std::string kNewConfig = fileLines({"W", "D", "1", "YYS", "1;33", "1;34", "1;37", "1;36",
                                          "1;36", "1;36", "1;33", "1;36", "1;36", "New text", "3"});
// Accepts the loaded settings and colours, replaces node 1's pair.
const std::string kReplaceNodeKeys = std::string(kLoadedStart) + "yyyyyyn" + "nNew text\n3\ny\r";

// Twin on a terminal of the "ZAVI.OLD not created" case:
// SetupTerminalTest.BackupThatCannotBeCreatedEndsWith255.
TEST_F(SetupRunTest, FailuresLeaveZaviCfgUnchanged) {
    // One fault for each run, listed in the order in which the program reaches the steps: write
    // ZAVI.TMP, copy ZAVI.CFG to ZAVI.OLD, read ZAVI.TMP, write ZAVI.NEW, rename it. The later the
    // fault, the more finished files are left behind.
    struct Case {
        std::string name;
        std::function<void(FakePlatform&)> fault;
        // 1 when a file cannot be opened for reading, 255 when one cannot be created, written or
        // renamed.
        int exitCode;
        // The last text written, "<dir>" for the directory: what failed, then
        // why, as the system says it (the double's faults in EIO's words, a
        // full disk in ENOSPC's).
        std::string message;
        // The expected contents of ZAVI.TMP and ZAVI.OLD after the failure. An empty optional
        // means that the file must not exist.
        std::optional<std::string> tmp, old;
    };
    const std::string ioError = "Input/output error.\r\n";
    const std::string diskFull = "No space left on device.\r\n";
    const std::vector<Case> cases = {
        {"ZAVI.TMP not created", [](FakePlatform& f) { f.failCreates = {"ZAVI.TMP"}; }, 255,
         "Cannot open <dir>/ZAVI.TMP\r\n" + ioError, std::nullopt, std::nullopt},
        {"ZAVI.TMP written short",
         [](FakePlatform& f) {
             // 20 bytes are the first five lines exactly: 3 + 3 + 3 + 5 for W, D, 1 and YYS with
             // their line ends, and 6 for the first colour. The part that was written stays on the
             // disk.
             f.diskSpace = {{"ZAVI.TMP", 20}};
         },
         255, "Cannot write <dir>/ZAVI.TMP\r\n" + diskFull, kNewConfig.substr(0, 20), std::nullopt},
        {"ZAVI.OLD not created", [](FakePlatform& f) { f.failCreates = {"ZAVI.OLD"}; }, 255,
         "Cannot open <dir>/ZAVI.OLD\r\n" + ioError, kNewConfig, std::nullopt},
        {"ZAVI.OLD written short",
         [](FakePlatform& f) {
             // The backup breaks off, but ZAVI.TMP is already complete, so the new settings
             // survive next to the untouched ZAVI.CFG.
             f.diskSpace = {{"ZAVI.OLD", 20}};
         },
         255, "\r\nCannot write <dir>/ZAVI.OLD\r\n" + diskFull, kNewConfig,
         kPreviousConfig.substr(0, 20)},
        {"ZAVI.TMP not read",
         [](FakePlatform& f) {
             // ZAVI.TMP is read only after the backup is finished, so ZAVI.OLD is complete here.
             f.failOpens = {{"ZAVI.TMP", 1}};
         },
         1, "Cannot open: \033[1;37m<dir>/ZAVI.TMP\033[0m\r\n" + ioError, kNewConfig,
         kPreviousConfig},
        {"new ZAVI.CFG not created", [](FakePlatform& f) { f.failCreates = {"ZAVI.NEW"}; }, 255,
         "Cannot open <dir>/ZAVI.NEW\r\n" + ioError, kNewConfig, kPreviousConfig},
        {"new ZAVI.CFG written short",
         [](FakePlatform& f) {
             // The unfinished ZAVI.NEW is removed, unlike a ZAVI.TMP or ZAVI.OLD that was cut
             // short. Because the new file is built under this other name, ZAVI.CFG is never half
             // written.
             f.diskSpace = {{"ZAVI.NEW", 20}};
         },
         255, "\r\nCannot write <dir>/ZAVI.NEW\r\n" + diskFull, kNewConfig, kPreviousConfig},
        {"new ZAVI.CFG not renamed", [](FakePlatform& f) { f.failRenames = {"ZAVI.CFG"}; }, 255,
         "\r\nCannot rename <dir>/ZAVI.NEW to <dir>/ZAVI.CFG\r\n" + ioError, kNewConfig,
         kPreviousConfig},
    };
    for (const Case& c : cases) {
        FakePlatform local;
        installGenerator(local);
        local.writeFile("bbs/ZAVI.CFG", kPreviousConfig);
        // Set after the files are in place, so that only the session itself meets the fault.
        c.fault(local);
        local.keys = kReplaceNodeKeys;
        EXPECT_EQ(runSetup(local), c.exitCode) << c.name;

        std::string message = c.message;
        // Repeats until no mark is left, since the message about renaming holds two.
        for (std::size_t at; (at = message.find("<dir>")) != std::string::npos;) {
            message.replace(at, 5, local.path("bbs"));
        }
        const std::string& out = local.stdoutBytes;
        // In "\0337" the octal escape ends after three digits, so this is Escape and a 7: save the
        // cursor. Resetting the scrolling region moves the cursor to the top, and the restore that
        // follows puts it back below the message.
        const std::string end = "\0337\033[r\0338\033[0m";
        // Compares only the end of the output, which makes the failure message the last text
        // written, with nothing after it but the sequence that resets the terminal.
        EXPECT_EQ(out.substr(out.size() - message.size() - end.size()), message + end) << c.name;
        EXPECT_EQ(out.find("New ZAVI.CFG written"), std::string::npos) << c.name;
        EXPECT_EQ(local.readFile("bbs/ZAVI.CFG"), kPreviousConfig) << c.name;
        EXPECT_EQ(local.readFile("bbs/ZAVI.TMP"), c.tmp) << c.name;
        EXPECT_EQ(local.readFile("bbs/ZAVI.OLD"), c.old) << c.name;
        EXPECT_FALSE(local.exists("bbs/ZAVI.NEW")) << c.name;
        EXPECT_FALSE(local.keyInputActive) << c.name;
    }
}

TEST_F(SetupRunTest, ConfigurationReplacedInOneStep) {
    fake.writeFile("bbs/ZAVI.CFG", kPreviousConfig);
    ASSERT_EQ(run(kReplaceNodeKeys), 0);
    EXPECT_EQ(file("ZAVI.CFG"), kNewConfig);
    EXPECT_EQ(file("ZAVI.OLD"), kPreviousConfig);
    // The new file is never opened as ZAVI.CFG for writing: ZAVI.CFG is read
    // at the directory step, the loading and the backup, and nothing else.
    EXPECT_EQ(std::count(fake.opened.begin(), fake.opened.end(), "ZAVI.CFG"), 3);
}

TEST_F(SetupRunTest, WhatCannotBeKeptAsZaviOldIsNotReplaced) {
    // A directory named ZAVI.CFG cannot be read (so a new file is made), and
    // so it cannot be kept as ZAVI.OLD either: it is left as it is.
    fs::create_directories(fake.root() / "bbs/ZAVI.CFG");
    // The session asks for all the settings and fails only at the backup. There is no error number
    // from the system behind "Not a regular file.", and the code is 1, as for other files that
    // cannot be opened for reading.
    EXPECT_EQ(run(std::string(kNewFileStart) + newSettings("0") + "\r"), 1);
    const std::string message = "Cannot open: " + bright(bbs("ZAVI.CFG")) +
                                "\r\nNot a regular file.\r\n\0337\033[r\0338\033[0m";
    const std::string& out = fake.stdoutBytes;
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
    EXPECT_TRUE(fs::is_directory(fake.root() / "bbs/ZAVI.CFG"));
    EXPECT_FALSE(file("ZAVI.NEW"));
    EXPECT_FALSE(file("ZAVI.OLD"));
    // As with the other failures of the backup, the settings just entered stay in ZAVI.TMP.
    EXPECT_TRUE(file("ZAVI.TMP"));
}

// Keys from a file answer a key question with one byte and end a line only
// where a line is typed. A file written one answer a line, as an editor
// makes it, has its line ends taken for keys and comes to an empty line
// where a directory is typed: the setup says the keys do not fit and
// changes nothing, rather than write a ZAVI.CFG of empty directories. At a
// terminal an empty directory is taken as typed.
TEST_F(SetupRunTest, KeysThatCannotBeTheAnswersEndTheSetupUnchanged) {
    constexpr std::string_view kNotAnswers =
        "\r\n\aThe keys from standard input are not this dialogue's answers: an empty line\r\n"
        "came where a directory is typed. A file of keys holds one key for each\r\n"
        "answer, and a line end only after a typed line. ZAVI.CFG is unchanged.\r\n";
    struct Case {
        const char* name;
        std::string keys;
        bool loaded;  // a ZAVI.CFG to load lies beside the generator
    };
    const Case cases[] = {
        {"a new file, one answer a line",
         "y\r\ny\r\n\r\ny\r\nC:\\WORK\r\ny\r\nC:\\DISPLAY\r\ny\r\n1\r\ny\r\n", false},
        {"a new file, one answer a line with LF alone", "y\ny\n\ny\nC:\\WORK\ny\n", false},
        {"the display directory an empty line", std::string(kNewFileStart) + "c:\\work\ny\ny",
         false},
        {"the configuration directory an empty line, the path refused", "yn\ny", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform local;
        installGenerator(local);
        if (c.loaded) {
            local.writeFile("bbs/ZAVI.CFG", kPreviousConfig);
        }
        local.keys = c.keys;
        EXPECT_EQ(runSetup(local), 1);
        EXPECT_NE(local.stdoutBytes.find(std::string(kNotAnswers) + "\0337\033[r\0338\033[0m"),
                  std::string::npos)
            << local.stdoutBytes;
        EXPECT_EQ(local.readFile("bbs/ZAVI.CFG"),
                  c.loaded ? std::optional<std::string>(kPreviousConfig) : std::nullopt);
        EXPECT_FALSE(local.exists("bbs/ZAVI.TMP"));
        EXPECT_FALSE(local.exists("bbs/ZAVI.OLD"));
    }

    // At a terminal the same empty line is a directory, typed as such.
    fake.keyboardIsTerminal = true;
    ASSERT_EQ(run(std::string(kNewFileStart) + "\ry" + "c:\\display\ry" + "0\ryyynysyn"), 0)
        << fake.stdoutBytes;
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(withDefaultColours({"", "C:\\DISPLAY", "0", "YNS"})));
}

TEST_F(SetupRunTest, InputEndingEarlyChangesNothing) {
    fake.writeFile("bbs/ZAVI.CFG", kPreviousConfig);
    // Cut the script of a whole run after every key but the last.
    const std::string keys = kReplaceNodeKeys;
    // The script has 23 keys, so the cuts leave 0 to 21 of them. Some fall inside "New text": a
    // line that the end of input breaks off is not taken as an answer.
    for (std::size_t cut = 0; cut + 1 < keys.size(); ++cut) {
        FakePlatform local;
        installGenerator(local);
        local.writeFile("bbs/ZAVI.CFG", kPreviousConfig);
        local.keys = keys.substr(0, cut);
        EXPECT_EQ(runSetup(local), 1) << cut;
        EXPECT_NE(local.stdoutBytes.find(
                      "\r\n\aInput ended before the setup was finished; ZAVI.CFG is unchanged.\r\n"
                      "\0337\033[r\0338\033[0m"),
                  std::string::npos)
            << cut;
        EXPECT_EQ(local.readFile("bbs/ZAVI.CFG"), kPreviousConfig) << cut;
        // Once the colours are settled ZAVI.TMP has its fixed lines, so the cuts in the node
        // questions also show that it is removed when the input ends.
        EXPECT_FALSE(local.exists("bbs/ZAVI.TMP")) << cut;
        EXPECT_FALSE(local.exists("bbs/ZAVI.OLD")) << cut;
        EXPECT_FALSE(local.keyInputActive) << cut;
    }
    // The end of input at the last key, "< ENTER >", counts as that key.
    fake.keys = keys.substr(0, keys.size() - 1);
    EXPECT_EQ(runSetup(fake), 0);
    EXPECT_EQ(file("ZAVI.CFG"), kNewConfig);
}

TEST(WriteBack, PreviousConfigurationGoneBeforeTheBackupEndsWithCode1) {
    FakePlatform fake;
    fake.utf8 = false;
    SetupConsole console(fake);
    SetupRun run;
    run.files = placeFiles(fake, ConfigDirectory{fake.path("bbs"), fake.path("bbs")}).value();
    run.loadedFile = LineReader{};  // loaded, and ended
    run.config.colours = defaultColours();
    run.config.nodeCountText = "0";
    fs::create_directories(fake.root() / "bbs");
    {
        TemporaryFile temporary(fake, run.files.temporary,
                                createForWriting(fake, fake.path("bbs/ZAVI.TMP")));
        const Status written = writeBack(console, run, temporary);
        ASSERT_FALSE(written) << "the write-back went on without ZAVI.CFG";
        temporary.keep();
        EXPECT_EQ(tellSetupFailure(console, written.error()), 1);
    }
    EXPECT_EQ(screensOf(fake.stdoutBytes).back(),
              "Cannot open: " + bright(fake.path("bbs") + "/ZAVI.CFG") +
                  "\r\nNo such file or directory.\r\n");
    EXPECT_FALSE(fake.exists("bbs/ZAVI.OLD"));
    EXPECT_FALSE(fake.exists("bbs/ZAVI.CFG"));
    EXPECT_TRUE(fake.exists("bbs/ZAVI.TMP"));
}

TEST(CopyWithSpinner, CopiesLinesInPiecesOf255) {
    struct Case {
        std::string name;
        std::string source;
        std::string copy;
    };
    const std::string a255(255, 'a');
    // A long line is split and every piece gets a line end of its own: 257 characters become lines
    // of 255 and 2. A line of exactly 255 must not produce an empty one after it. LF becomes CR
    // and LF, a missing last line end is added, and Ctrl-Z ends the copy.
    const std::vector<Case> cases = {
        {"lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"lf line ends", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"empty lines", "\r\n\r\nx\r\n", "\r\n\r\nx\r\n"},
        {"no last line end", "one\r\ntwo", "one\r\ntwo\r\n"},
        {"empty file", "", ""},
        {"exactly 255", a255 + "\r\nb\r\n", a255 + "\r\nb\r\n"},
        {"longer than 255", a255 + "bc\r\n", a255 + "\r\nbc\r\n"},
        {"twice 255 and more", a255 + a255 + "c", a255 + "\r\n" + a255 + "\r\nc\r\n"},
        {"lone carriage return", "a\rb\r\n", "a\rb\r\n"},
        {"end-of-file mark",
         "a\r\n\x1A"
         "b\r\n",
         "a\r\n"},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        fake.utf8 = false;
        SetupConsole console(fake);
        fake.writeFile("in", c.source);
        LineReader source = lineReaderFor(fake.openRead(fake.path("in")), kCopyPieces);
        auto target = createForWriting(fake, fake.path("out"));
        // Read and advanced by the copy, so that a second copy can go on where the first one
        // stopped.
        int frame = 0;
        EXPECT_TRUE(copyWithSpinner(console, source, *target, frame)) << c.name;
        ASSERT_TRUE(target->close());
        EXPECT_EQ(fake.readFile("out"), c.copy) << c.name;
        // Counts the lines of the copy and not of the source, because each piece of a split line
        // turns the spinner as a line does. A lone carriage return is not counted.
        int lines = 0;
        for (std::size_t at = 0; (at = c.copy.find("\r\n", at)) != std::string::npos; at += 2) {
            ++lines;
        }
        // The frame comes back reduced to 0 to 3. An empty file gives 1, from the one frame after
        // the last line; the three lines of "twice 255 and more" give 10 % 4 = 2.
        EXPECT_EQ(frame, (lines * 3 + 1) % 4) << c.name;
    }
}

// ---- The console -----------------------------------------------------------------

TEST(SetupConsole, WritesCodePage437AsUtf8OnAUtf8Terminal) {
    FakePlatform fake;
    SetupConsole console(fake);
    writeDialogue(console, "\xB3 \033[1;37mx\033[0m\n");
    // Only the character from the upper half of the code page is converted. The escape sequences
    // pass through unchanged, and a line feed becomes CR and LF.
    EXPECT_EQ(fake.stdoutBytes, "│ \033[1;37mx\033[0m\r\n");
    // Changed after the console was made: the output form is asked of the platform at each writing
    // and not remembered.
    fake.utf8 = false;
    fake.stdoutBytes.clear();
    writeDialogue(console, "\xB3\n");
    EXPECT_EQ(fake.stdoutBytes, "\xB3\r\n");
}

TEST(SetupConsole, TerminalLinesAreEchoedEditedAndStoredInCodePage437) {
    struct Case {
        std::string name;
        std::string typed;
        std::string stored;
        std::string echo;
    };
    // Some literals are split after a hexadecimal escape because it takes in every hex digit that
    // follows: "\x7F" and "c" written together would be one number. An erased character is echoed
    // as backspace, blank, backspace, and what cannot be stored gives one bell, a whole arrow key
    // included.
    const std::vector<Case> cases = {
        {"plain", "abc\r", "abc", "abc\r\n"},
        {"enter as lf", "abc\n", "abc", "abc\r\n"},
        {"backspace",
         "abx\x7F"
         "c\r",
         "abc", "abx\b \bc\r\n"},
        {"ctrl-h", "ab\b\bcd\r", "cd", "ab\b \b\b \bcd\r\n"},
        {"backspace on empty line",
         "\x7F"
         "a\r",
         "a", "a\r\n"},
        {"utf-8 letter", "Caf\xC3\xA9\r", "Caf\x82", "Café\r\n"},
        {"box character", "\xE2\x95\x91\r", "\xBA", "║\r\n"},
        {"outside code page 437",
         "a\xE2\x82\xAC"
         "b\r",
         "ab", "a\ab\r\n"},
        {"malformed", "a\xC3(\r", "a(", "a\a(\r\n"},
        {"arrow key", "a\x1B[Db\r", "ab", "a\ab\r\n"},
        {"control character",
         "a\x1A"
         "b\r",
         "ab", "a\ab\r\n"},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        // Turns on the echo, the editing and the decoding of UTF-8. Without it the keys are taken
        // as plain bytes from a script.
        fake.keyboardIsTerminal = true;
        fake.keys = c.typed;
        SetupConsole console(fake);
        EXPECT_EQ(readLineInput(console, 40), c.stored) << c.name;
        EXPECT_EQ(fake.stdoutBytes, c.echo) << c.name;
    }
}

TEST(SetupConsole, LinesBeyondTheLimitAreRefusedOrCut) {
    FakePlatform fake;
    fake.keyboardIsTerminal = true;
    // With the limit 3 the first line is refused whole, and in the second two characters are
    // erased before "xyz", so the limit applies to the finished line. The third line is for the
    // call with the limit 2.
    fake.keys =
        "abcd\rab\x7F\x7F"
        "xyz\r"
        "abcdef\x7F\x7F\x7F\r";
    SetupConsole console(fake);
    EXPECT_EQ(readLineInput(console, 3), "xyz");
    EXPECT_EQ(fake.stdoutBytes,
              "abcd\r\n\aThat is too long: at most 3 characters. Please type it again:\r\n"
              "ab\b \b\b \bxyz\r\n");
    // Cut: what is typed past the limit is dropped, and Backspace takes it back first.
    EXPECT_EQ(readLineInput(console, 2, Overlong::kCut), "ab");
}

TEST(SetupConsole, KeysAreSingleCharacters) {
    FakePlatform fake;
    fake.keyboardIsTerminal = true;
    // A key may be several bytes long: two for the umlaut, three for the euro sign and for each of
    // the two function sequences. If a tail were left over, its bytes would answer the next
    // question.
    fake.keys =
        "y\xC3\xA4\xE2\x82\xAC"
        "n\x1B[A\x1BOPq";
    SetupConsole console(fake);
    EXPECT_EQ(readKeyInput(console), 'y');
    EXPECT_EQ(readKeyInput(console), '\x84');  // ä
    EXPECT_EQ(readKeyInput(console), 'n');     // after a bell for the euro sign
    EXPECT_EQ(readKeyInput(console), '\x1B');  // the arrow key, whole
    EXPECT_EQ(readKeyInput(console), '\x1B');  // F1, whole
    EXPECT_EQ(readKeyInput(console), 'q');
    EXPECT_EQ(fake.stdoutBytes, "\a");
    // The end of input is thrown and not returned as a key, so it cannot be taken for an answer.
    EXPECT_THROW(readKeyInput(console), InputEnded);
}

TEST(SetupConsole, ScriptedInputIsReadAsBytes) {
    FakePlatform fake;
    fake.keys =
        "line\r\n\xE9"
        "x\x1B\ny";
    SetupConsole console(fake);
    // CR and LF together end one line. If the LF stayed behind, the next key read would return it
    // and not the byte after it.
    EXPECT_EQ(readLineInput(console, 40), "line");
    // The byte is returned as it stands, although it is not valid UTF-8 on its own: scripted input
    // is already in the program's code page.
    EXPECT_EQ(readKeyInput(console), '\xE9');
    // The Escape is left out of the line, as on a terminal, but here without a bell.
    EXPECT_EQ(readLineInput(console, 40), "x");
    EXPECT_EQ(readKeyInput(console), 'y');
    EXPECT_EQ(fake.stdoutBytes, "");  // no echo
    EXPECT_THROW(readLineInput(console, 40), InputEnded);
}

// As the system searches for a program: PATH in order, the current
// directory (the root here) only where PATH names it, an empty entry
// counting as one. (The DOS edition searches the current directory first,
// as COMMAND.COM does: SetupDosTest.)
TEST(GeneratorSearch, PathInOrderAndTheCurrentDirectoryOnlyWherePathNamesIt) {
    struct Case {
        std::string name;
        std::vector<std::string> executables;  // below the root
        std::vector<std::string> plainFiles;
        std::optional<std::string> path;   // PATH, "<root>" standing for the root
        std::optional<std::string> found;  // below the root
    };
    const std::vector<Case> cases = {
        {"the current directory is not searched", {"zavi", "a/zavi"}, {}, "<root>/a", "a/zavi"},
        {"nor where nothing else holds one", {"zavi"}, {}, "<root>/a", std::nullopt},
        {"path in order", {"b/zavi", "c/zavi"}, {}, "<root>/a:<root>/b:<root>/c", "b/zavi"},
        {"dos name", {"a/ZAVI.EXE"}, {}, "<root>/a", "a/ZAVI.EXE"},
        {"any letter case", {"a/Zavi"}, {}, "<root>/a", "a/zavi"},
        {"not executable", {"b/zavi"}, {"a/zavi"}, "<root>/a:<root>/b", "b/zavi"},
        {"an empty entry is the current directory, in its place",
         {"zavi", "b/zavi"},
         {},
         "<root>/a::<root>/b",
         "zavi"},
        {"so is a trailing one", {"zavi", "b/zavi"}, {}, "<root>/a:", "zavi"},
        {"and an empty PATH", {"zavi"}, {}, "", "zavi"},
        {"a dot entry", {"zavi", "b/zavi"}, {}, ".:<root>/b", "./zavi"},
        // The root is the current directory: a relative entry still gives a full path.
        {"relative entry", {"a/b/zavi"}, {}, "a/b", "a/b/zavi"},
        {"nowhere", {}, {"a/zavi"}, "<root>/a", std::nullopt},
        // The system's default path (/bin:/usr/bin), which the root is not.
        {"an unset PATH", {"zavi"}, {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        for (const std::string& name : c.executables) {
            fake.writeFile(name, "x");
            fs::permissions(fake.root() / name, fs::perms::owner_all);
        }
        for (const std::string& name : c.plainFiles) {
            fake.writeFile(name, "x");
        }
        if (c.path) {
            std::string path = *c.path;
            for (std::size_t at; (at = path.find("<root>")) != std::string::npos;) {
                path.replace(at, 6, fake.root().string());
            }
            fake.env["PATH"] = path;
        }
        const std::optional<std::string> found = findGenerator(fake);
        if (c.found) {
            EXPECT_EQ(found, fake.path(*c.found)) << c.name;
        } else if (c.path) {
            EXPECT_EQ(found, std::nullopt) << c.name;
        } else {
            // Only the installed generator, if there is one.
            EXPECT_TRUE(!found || found->starts_with("/bin/") || found->starts_with("/usr/bin/"))
                << c.name << ": " << *found;
        }
    }
}

TEST(GeneratorSearch, ConfigurationDirectoryIsTheGeneratorsDirectory) {
    struct Case {
        std::string generator;
        std::string directory;  // shown and host alike
        std::string configFile;
    };
    const Case cases[] = {
        {"/opt/bbs/zavi", "/opt/bbs", "/opt/bbs/ZAVI.CFG"},
        // A generator in the root: ZAVI.CFG in the root, never a relative name.
        {"/zavi", "/", "/ZAVI.CFG"},
        // A "\" is part of a Linux name, not a separator.
        {"/srv/b\\bs/zavi", "/srv/b\\bs", "/srv/b\\bs/ZAVI.CFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generator);
        // Works on the text of the path alone; none of these directories has to exist.
        const ConfigDirectory directory = generatorDirectory(c.generator);
        EXPECT_EQ(directory.host, c.directory);
        EXPECT_EQ(directory.shown, c.directory);
        EXPECT_EQ(fileIn(directory, "ZAVI.CFG").host, c.configFile);
    }
    // The separator follows the directory: a backslash after a drive, a slash after a Linux path,
    // and none after "/", which already ends in one.
    EXPECT_EQ(joinPath("C:", "ZAVI.CFG"), "C:\\ZAVI.CFG");
    EXPECT_EQ(joinPath("/opt/bbs", "ZAVI.CFG"), "/opt/bbs/ZAVI.CFG");
    EXPECT_EQ(joinPath("/", "ZAVI.CFG"), "/ZAVI.CFG");
}

}  // namespace
}  // namespace zavi
