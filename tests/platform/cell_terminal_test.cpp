// The DOS console's cell grid against the terminal the Linux build draws on:
// for the same bytes (code page 437 for DOS, UTF-8 for the terminal) both
// show the same characters in the same PC attributes, with the cursor in
// the same place.
#include "platform/cell_terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "support/vt_screen.h"

namespace zavi {
namespace {

using testing::VtScreen;

// One byte string for both screens to interpret. The bytes are in code page 437, and the name is
// both the label and the source of the generated test name.
struct Case {
    const char* name;
    std::string bytes;
    // The grid in new-line mode, against a terminal that gets CR LF for
    // every LF, as Linux's terminal driver sends it.
    bool newLineMode = false;
};

// Puts a CR before every LF, even one that already has it: "a\r\nb" becomes "a\r\r\nb". The extra
// CR does no harm, since the cursor is already in the first column.
std::string withCrBeforeLf(const std::string& bytes) {
    std::string result;
    for (char c : bytes) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

// Some literals are split after a hex escape because the next letter is itself a hex digit:
// "\x18d" would be read as one escape, not as 0x18 followed by d.
const Case kCases[] = {
    {"text and line ends", "first\r\nsecond\r\n\r\nfourth\rX"},
    {"colours, bright, blink, bright codes",
     "\033[1;33myellow\033[0m plain \033[0;94;41;5mblue on red\033[0m \033[1;31;5mB\033[0m"},
    {"a colour, then the normal one from an empty code",
     "\033[32mgreen\033[mnormal\033[0;1mbright"},
    {"reverse and back", "\033[7mreverse\033[27m \033[34;47;7mboth\033[0m"},
    {"foreground and background back to the normal ones", "\033[36;44mcyan\033[39mdef\033[49mdef"},
    {"placement, and placement past the edges", "\033[3;7Ha\033[H b\033[30;90Hc\033[0;0Hd"},
    {"cursor moves, clamped at the edges", "\033[10;10Hx\033[3Ay\033[99Bz\033[5Cw\033[99Dv"},
    {"clearing the screen in a colour", "abc\033[0;37;44m\033[H\033[2Jon blue"},
    {"clearing to the end and erasing lines",
     lines(6) + "\033[3;3H\033[J\033[1;2H\033[K\033[2;4H\033[1K\033[5;1H\033[2K"},
    {"a line of more than 80 characters wraps", std::string(85, 'w') + "\r\nnext"},
    {"the last cell written leaves the cursor there", "\033[25;80HX"},
    {"the bottom right cell, then a line feed, scrolls", "top\033[25;80HX\r\nY"},
    {"scrolling the whole screen", lines(30)},
    {"scrolling inside a region, in its colour",
     "banner\033[6;25r\033[0;33;41m" + lines(24) + "\033[0mafter"},
    {"saving and restoring the cursor around a region reset",
     "\033[6;25r\033[10;5Hhere\0337\033[r\0338mark"},
    {"backspace, tab and bell", "abc\b\bX\tT\aend\b \b"},
    {"code page 437 characters", "\xC9\xCD\xBB \xB0\xB1\xB2 \x82\x94\x81 \xE1\xFE"},
    {"an unknown sequence and a private one change nothing", "a\033[5nb\033[?25lc\033[2Ad"},
    {"a control byte inside a sequence",
     "a\033[2\rBc\033[3\x18"
     "d"},
    {"in new-line mode a line feed, and only a line feed, starts its line",
     "one\ntwo\x0Bthree\x0C"
     "four\r\nfive\n\nsix" +
         std::string(83, 'w') + "\n" + lines(24),
     true},
};

class CellTerminalTest : public ::testing::TestWithParam<Case> {};

TEST_P(CellTerminalTest, ShowsWhatTheTerminalShows) {
    const Case& c = GetParam();
    VtScreen terminal;
    // Only the terminal gets UTF-8 and the added CRs. The grid takes the raw bytes and has to
    // reach the same picture through its own new-line mode.
    terminal.feed(cp437ToUtf8(c.newLineMode ? withCrBeforeLf(c.bytes) : c.bytes));
    CellTerminal cells(0x07);
    cells.setNewLineMode(c.newLineMode);
    cells.feed(c.bytes);
    for (int row = 1; row <= CellTerminal::kRows; ++row) {
        for (int column = 1; column <= CellTerminal::kColumns; ++column) {
            // The grid counts rows and columns from 0 and the terminal from 1, hence the - 1 here
            // and the + 1 for the cursor below. The assertions stop at the first differing cell,
            // so one early shift doesn't report up to 2000 failures.
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
            const std::string shown = terminal.text(row, column, column);
            ASSERT_EQ(cp437ToUtf8(
                          std::string(1, static_cast<char>(cells.character(row - 1, column - 1)))),
                      shown);
            ASSERT_EQ(cells.attribute(row - 1, column - 1), terminal.pcAttribute(row, column));
        }
    }
    EXPECT_EQ(cells.cursorRow() + 1, terminal.cursorRow());
    EXPECT_EQ(cells.cursorColumn() + 1, terminal.cursorColumn());
}

// Test names may hold only letters, digits and underscores, so "reverse and back" becomes
// reverse_and_back. Two cases whose names differ only in punctuation would collide, and names must
// be unique.
INSTANTIATE_TEST_SUITE_P(Bytes, CellTerminalTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // The cast matters because std::isalnum is undefined for a
                                 // negative char.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(CellTerminalChangesTest, TellsWhichRowsChangedAndHowOftenTheBellRang) {
    CellTerminal cells(0x07);
    EXPECT_EQ(cells.takeChangedRows(), std::nullopt);
    cells.feed("\033[4;1Hx\033[9;1Hy\a\a");
    // The result is the first and last changed row, counted from 0: writing on rows 4 and 9 gives
    // 3 and 8, with the untouched rows between them included.
    EXPECT_EQ(cells.takeChangedRows(), std::pair(3, 8));
    EXPECT_EQ(cells.takeBells(), 2);
    cells.feed("\033[2;1H");
    // Taking the rows also cleared them, and moving the cursor alone changes no row.
    EXPECT_EQ(cells.takeChangedRows(), std::nullopt);
    EXPECT_EQ(cells.takeBells(), 0);
}

TEST(CellTerminalChangesTest, StartsFromTheScreenItIsGivenInItsNormalAttribute) {
    CellTerminal::Cells screen;
    // A cell holds the character in its low byte and the attribute in its high byte, so each one
    // here is 0x1E23.
    screen.fill(static_cast<std::uint16_t>('#' | 0x1E00));
    CellTerminal cells(0x1E);
    cells.load(screen, 24, 0);
    cells.feed("\r\nnew\033[0m\033[2J");
    // The line feed at the bottom scrolled what the screen showed.
    EXPECT_EQ(cells.character(0, 0), ' ');
    // The reset code returns to the attribute given to the constructor, 0x1E, not to a fixed 0x07,
    // and the clear fills with it.
    EXPECT_EQ(cells.attribute(0, 0), 0x1E);
    // Clearing the screen leaves the cursor on its row.
    EXPECT_EQ(cells.cursorRow(), 24);
}

}  // namespace
}  // namespace zavi
