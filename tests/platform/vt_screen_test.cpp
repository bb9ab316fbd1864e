// The test terminal itself: what libvterm makes of the sequences the programs
// send, the PC attribute reading, and real programs run in a pseudo-terminal.
#include "support/vt_screen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/scratch_directory.h"
#include "support/terminal_session.h"

namespace zavi::testing {
namespace {

TEST(VtScreenTest, PlacesTextAtTheCursorAndReportsTheCursor) {
    VtScreen screen;
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_EQ(screen.columns(), 80);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);

    // Rows and columns count from 1, in the sequences as in the screen's methods. The text is
    // placed inside row 5 and in the very last cell, so both the padding and the corner are
    // covered.
    screen.feed("\033[2J\033[5;10Habc\033[25;80HZ");
    // A range comes back with its full width, unwritten cells as spaces, whereas cell gives an
    // empty string for such a cell and rowText drops the blanks after the last character.
    EXPECT_EQ(screen.text(5, 9, 13), " abc ");
    EXPECT_EQ(screen.rowText(5), std::string(9, ' ') + "abc");
    EXPECT_EQ(screen.cell(5, 9).text, "");
    EXPECT_EQ(screen.cell(25, 80).text, "Z");
    // After the last column the cursor waits there for the next character.
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 80);

    screen.feed("\033[12;3H");
    EXPECT_EQ(screen.cursorRow(), 12);
    EXPECT_EQ(screen.cursorColumn(), 3);

    // Four empty rows, row 5, then 19 empty rows from the loop and the last row make 25 lines,
    // each closed by a line end.
    std::string expected = "\n\n\n\n" + std::string(9, ' ') + "abc\n";
    for (int row = 6; row < 25; ++row) {
        expected += "\n";
    }
    expected += std::string(79, ' ') + "Z\n";
    EXPECT_EQ(screen.screenText(), expected);
    EXPECT_TRUE(screen.contains("abc"));
    EXPECT_FALSE(screen.contains("abd"));
    EXPECT_THROW(screen.cell(0, 1), std::out_of_range);
    EXPECT_THROW(screen.cell(26, 1), std::out_of_range);
    EXPECT_THROW(screen.text(1, 1, 81), std::out_of_range);
}

TEST(VtScreenTest, ShowsUtf8BoxCharactersOnePerCell) {
    VtScreen screen;
    // Code page 437 box and symbol characters as a UTF-8 terminal gets them,
    // one sequence cut in two between feeds.
    std::string line = "\033[5;2H╓──[ φ ]╖║│╙┴╜■";
    // The last character takes three bytes, so the first feed ends after two of them. The emulator
    // has to keep the unfinished sequence until the next feed brings its last byte.
    screen.feed(line.substr(0, line.size() - 1));
    screen.feed(line.substr(line.size() - 1));
    EXPECT_EQ(screen.cell(5, 2).text, "╓");
    EXPECT_EQ(screen.cell(5, 3).text, "─");
    EXPECT_EQ(screen.cell(5, 7).text, "φ");
    EXPECT_EQ(screen.text(5, 2, 17), "╓──[ φ ]╖║│╙┴╜■ ");
    // Fifteen characters starting at column 2 fill columns 2 to 16. Counting bytes instead of
    // characters would put the cursor much further right.
    EXPECT_EQ(screen.cursorColumn(), 17);
}

struct SgrCase {
    const char* sequence;
    int foreground;
    int background;
    bool bold;
    bool blink;
    // The colours above are ANSI palette indices; this is the PC byte made from them, or -1 when a
    // colour has no PC counterpart.
    int pcAttribute;
};

TEST(VtScreenTest, ReadsColoursAsPaletteIndicesAndPcAttributes) {
    // For 97;41;5 the foreground index 15 stays 15, background index 1 becomes PC colour 4, and
    // blinking sets the top bit: 0x80 + 0x40 + 0x0F = 0xCF. Default colours read as 7 on 0, hence
    // 0x07.
    const SgrCase cases[] = {
        {"", kDefaultColour, kDefaultColour, false, false, 0x07},
        {"\033[0m", kDefaultColour, kDefaultColour, false, false, 0x07},
        // The progress screen's attributes as the screen code sends them.
        {"\033[0;97;44m", 15, 4, false, false, 0x1F},
        {"\033[0;37;41m", 7, 1, false, false, 0x47},
        {"\033[0;96;41m", 14, 1, false, false, 0x4B},
        {"\033[0;97;41;5m", 15, 1, false, true, 0xCF},
        // Every ANSI colour lands on its PC number.
        {"\033[30;47m", 0, 7, false, false, 0x70},
        {"\033[31m", 1, kDefaultColour, false, false, 0x04},
        {"\033[32m", 2, kDefaultColour, false, false, 0x02},
        {"\033[33m", 3, kDefaultColour, false, false, 0x06},
        {"\033[34m", 4, kDefaultColour, false, false, 0x01},
        {"\033[35m", 5, kDefaultColour, false, false, 0x05},
        {"\033[36m", 6, kDefaultColour, false, false, 0x03},
        {"\033[90;42m", 8, 2, false, false, 0x28},
        {"\033[93;43m", 11, 3, false, false, 0x6E},
        {"\033[94;46m", 12, 6, false, false, 0x39},
        // Bold keeps its index; the PC reading shows it bright, as ANSI.SYS does.
        {"\033[1;33m", 3, kDefaultColour, true, false, 0x0E},
        {"\033[1m", kDefaultColour, kDefaultColour, true, false, 0x0F},
        {"\033[1;33;5m", 3, kDefaultColour, true, true, 0x8E},
        // Colours without a PC counterpart.
        {"\033[38;5;200m", 200, kDefaultColour, false, false, -1},
        {"\033[38;2;1;2;3m", kRgbColour, kDefaultColour, false, false, -1},
    };
    for (const SgrCase& c : cases) {
        // The escape character is left out of the trace so that it does not reach the terminal
        // running the tests. The empty sequence has none to step over.
        SCOPED_TRACE(std::string("sequence ") + (c.sequence + (*c.sequence ? 1 : 0)));
        // A new screen for each case, so that no colour or blinking carries over from the one
        // before.
        VtScreen screen;
        screen.feed(std::string(c.sequence) + "X");
        Cell cell = screen.cell(1, 1);
        EXPECT_EQ(cell.text, "X");
        EXPECT_EQ(cell.foreground, c.foreground);
        EXPECT_EQ(cell.background, c.background);
        EXPECT_EQ(cell.bold, c.bold);
        EXPECT_EQ(cell.blink, c.blink);
        EXPECT_EQ(screen.pcAttribute(1, 1), c.pcAttribute);
        EXPECT_EQ(screen.penPcAttribute(), c.pcAttribute);
    }
}

TEST(VtScreenTest, ClearingFillsWithTheCurrentBackground) {
    VtScreen screen;
    // The order matters: the clear comes while the red background is set, so the blanks take it.
    // The reset afterwards changes the pen but not the cells already filled, and only the "x" is
    // drawn in 0x07.
    screen.feed("\033[0;37;41m\033[2J\033[0m\033[3;1Hx");
    EXPECT_EQ(screen.pcAttribute(1, 1), 0x47);
    EXPECT_EQ(screen.pcAttribute(25, 80), 0x47);
    EXPECT_EQ(screen.pcAttribute(3, 1), 0x07);
    EXPECT_EQ(screen.cell(1, 1).text, "");
    EXPECT_EQ(screen.penPcAttribute(), 0x07);
}

TEST(VtScreenTest, MapsEveryAnsiIndexToItsPcColour) {
    // ANSI counts red as 1 and blue as 4, the PC the other way round, so the lowest and third bits
    // trade places: 3 (011) becomes 6 (110). The bright colours do the same with 8 added: 14
    // becomes 11.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(pcColourOfAnsiIndex(index), expected[index]) << "index " << index;
    }
    EXPECT_EQ(pcColourOfAnsiIndex(16), -1);
    EXPECT_EQ(pcColourOfAnsiIndex(-1), -1);
}

TEST(VtScreenTest, HandsTerminalAnswersToTheReplyHandler) {
    VtScreen screen;
    std::string replies;
    screen.setReplyHandler([&](std::string_view bytes) { replies += bytes; });
    // Moves the cursor and then asks for its position. The answer has the row first, then the
    // column.
    screen.feed("\033[3;7H\033[6n");
    EXPECT_EQ(replies, "\033[3;7R");
}

// ---- Real programs in a pseudo-terminal ----------------------------------------

SessionOptions shell(const std::string& script) {
    return {{"/bin/sh", "-c", script}, "", {}};
}

TEST(TerminalSessionTest, ShowsWhatTheProgramWroteAndItsExitCode) {
    // The program ends straight after its last write: nothing may be lost.
    TerminalSession session(
        shell("printf '\\033[2J\\033[1;1H\\033[0;97;44mtitle\\033[0m\\n\\342\\225\\223end'"));
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(session.exited());
    EXPECT_EQ(session.screen().rowText(1), "title");
    EXPECT_EQ(session.screen().pcAttribute(1, 1), 0x1F);
    // "title" fills columns 1 to 5 and the reset comes before the line end, so column 6 must not
    // carry the blue background.
    EXPECT_EQ(session.screen().pcAttribute(1, 6), 0x07);
    // The terminal turns the line end into CR LF.
    EXPECT_EQ(session.screen().rowText(2), "╓end");
    EXPECT_EQ(session.screen().cursorRow(), 2);
    EXPECT_EQ(session.screen().cursorColumn(), 5);
    EXPECT_NE(session.output().find("title"), std::string::npos);
}

TEST(TerminalSessionTest, ReportsExitCodesAndSignals) {
    struct Case {
        const char* script;
        int exitCode;
    };
    const Case cases[] = {
        {"exit 3", 3},
        {"printf 'bye'; exit 255", 255},
        {"kill -TERM $$", 128 + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TerminalSession session(shell(c.script));
        // An ordinary exit gives its own code; death by a signal gives 128 plus the signal's
        // number, as shells report it, so SIGTERM comes out as 143.
        EXPECT_EQ(session.waitForExit(), c.exitCode);
        EXPECT_EQ(session.waitForExit(), c.exitCode);  // asked again, the same
    }
}

TEST(TerminalSessionTest, KeepsAllOfALargeOutput) {
    // More than the terminal's buffer holds, written in one go just before the end.
    TerminalSession session(
        shell("i=0; while [ $i -lt 3000 ]; do printf 'line %d\\n' $i; i=$((i+1)); done"));
    EXPECT_EQ(session.waitForExit(), 0);
    // The line end after the last line moves the cursor to row 25, which stays empty, so the last
    // text stands in row 24.
    EXPECT_EQ(session.screen().rowText(24), "line 2999");
    // This line has long scrolled off the screen, but output keeps the raw bytes from the start.
    EXPECT_NE(session.output().find("line 0\r\n"), std::string::npos);
    EXPECT_NE(session.output().find("line 2999\r\n"), std::string::npos);
}

TEST(TerminalSessionTest, PassesSizeEnvironmentAndWorkingDirectory) {
    const ScratchDirectory scratch("zavi-cwd-");
    const std::filesystem::path& directory = scratch.path();
    SessionOptions options =
        shell("stty size; printf '%s %s %s|' \"$TERM\" \"$LC_ALL\" \"$ZAVI_TEST\"; pwd");
    options.rows = 30;
    options.columns = 100;
    options.workingDirectory = directory.string();
    options.environment = {"ZAVI_TEST=yes", "LC_ALL=C"};
    TerminalSession session(options);
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.screen().rows(), 30);
    EXPECT_EQ(session.screen().columns(), 100);
    EXPECT_EQ(session.screen().rowText(1), "30 100");
    // TERM is not among the options given, so the session supplies it. The directory is compared
    // in canonical form because the path of the scratch directory may pass through a link.
    EXPECT_EQ(session.screen().rowText(2),
              "xterm-256color C yes|" + std::filesystem::canonical(directory).string());
}

TEST(TerminalSessionTest, TypesKeysAndWaitsForText) {
    TerminalSession session(
        shell("stty -echo; printf 'name? '; read answer; printf '[%s]' "
              "\"$answer\"; read wait"));
    // The prompt is printed after echo is switched off, so seeing it means that the typed keys
    // will not show up on the screen themselves.
    ASSERT_TRUE(session.waitForText("name?"));
    session.send("Zed\r");
    ASSERT_TRUE(session.waitForText("[Zed]"));
    // The script's second read keeps the program alive, so this wait can run out while the program
    // is still there to be asked about.
    EXPECT_FALSE(session.waitForText("never shown", std::chrono::milliseconds(100)));
    EXPECT_FALSE(session.exited());
    // Still waiting for a line: asking for the exit gives up after the timeout.
    EXPECT_EQ(session.waitForExit(std::chrono::milliseconds(100)), -1);
    session.send("\r");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(TerminalSessionTest, AnswersTheProgramsTerminalQueries) {
    // The program asks for the cursor position and reads the answer.
    TerminalSession session(
        shell("stty raw -echo; printf '\\033[4;9H\\033[6n'; "
              "answer=$(dd bs=1 count=6 2>/dev/null); printf '\\033[1;1H<%s>' \"${answer#?}\""));
    // The script reads six bytes, the length of the answer ESC [4;9R. Raw mode is needed as the
    // answer has no line end to complete a line. The shell strips the escape character before
    // printing the rest.
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.screen().rowText(1), "<[4;9R>");
}

TEST(TerminalSessionTest, EndsAProgramStillRunningWhenDestroyed) {
    pid_t program = 0;
    {
        TerminalSession session(shell("printf 'up %d|' $$; exec sleep 30"));
        // The bar follows the number, so once it is shown all the digits have arrived.
        ASSERT_TRUE(session.waitForText("|"));
        // Skips "up " and stops at the bar. Since exec keeps the process number, it is the number
        // of the sleep itself.
        program = std::stoi(session.screen().rowText(1).substr(3));
    }
    // Killed and waited for: no such process is left, not even a zombie.
    EXPECT_EQ(::kill(program, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(TerminalSessionTest, ReportsAProgramThatCannotBeStarted) {
    TerminalSession session({{"/nonexistent/program"}, "", {}});
    // A failed start does not come out of the constructor: it looks like a program that ended with
    // 127, the shells' code for a command not found, with the reason on its screen.
    EXPECT_EQ(session.waitForExit(), 127);
    EXPECT_TRUE(session.screen().contains("cannot execute /nonexistent/program"));
}

}  // namespace
}  // namespace zavi::testing
