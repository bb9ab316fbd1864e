// The row formatter on records alone: no board, no disk.
#include "board/row_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavi {
namespace {

// Checks the row formatter on hand-built records by comparing whole strings of bytes. The builders
// caller and freeNode make the two kinds of row, and formatted joins the formatter's elements into
// one plain and one colour string. The last test goes a level lower and looks at the cells of a
// row before they are joined. Each of the nine colour entries here is a different digit, so a
// sequence in the output shows which entry it came from.
const ColourSet kColours{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}};

struct Bytes {
    std::string plain;
    std::string colour;
};

// The plain and colour forms are gathered side by side from the same elements, so one call gives
// both versions of a row for comparison.
Bytes formatted(const NodeRow& row) {
    Bytes bytes;
    for (const RowElement& element : formatNodeRow(row, kColours)) {
        bytes.plain += element.plain;
        bytes.colour += element.colour;
    }
    return bytes;
}

// The defaults give a call count of 3 on node 2, which is why most expected rows end in "  2", the
// speed and "    3". The activity counts as known; a test for an unknown one must clear
// activityKnown afterwards.
NodeRow caller(std::string name, std::string city, std::string speed, std::string_view activity,
               LastField last = LastField::kCalls, std::int16_t value = 3, int node = 2) {
    NodeRow row;
    row.node = node;
    row.hasCaller = true;
    row.name = std::move(name);
    row.city = std::move(city);
    row.speed = std::move(speed);
    row.activity = activity;
    row.activityKnown = true;
    row.lastField = last;
    row.lastFieldValue = value;
    return row;
}

// A refused row drops the given text and holds kRefusalText instead, so "Sysop only" passed with
// refused set must not show up in the output.
NodeRow freeNode(std::string text, bool refused = false, int node = 3) {
    NodeRow row;
    row.node = node;
    row.freeNodeText = refused ? std::string(kRefusalText) : std::move(text);
    row.refused = refused;
    return row;
}

std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

TEST(RowFormatTest, CallerRowsFillTheirColumnsAndKeepWideValuesWhole) {
    struct Case {
        const char* what;
        NodeRow row;
        std::string plain;
    };
    // Expected rows are spelled out as value plus padding, so each column can be checked by adding
    // up: " Ann" and 18 blanks make the opening blank and 21 characters. Names, cities and
    // activities are padded on the right; node, speed and last field on the left. A value wider
    // than its column is kept whole and moves the rest of the row, as "115200E" does with 7
    // characters in a column of 6.
    const Case cases[] = {
        {"short values", caller("Ann", "Rome", "9600E", "In a Door"),
         " Ann" + blanks(18) + " Rome" + blanks(16) + " In a Door" + blanks(10) + "  2" +
             "  9600E" + "    3\r\n"},
        {"full name and city: one blank between",
         caller("Bartholomew Fitzgeral", "Springfield Massachu", "Local ", "Logging On"),
         " Bartholomew Fitzgeral Springfield Massachu Logging On" + blanks(9) + "  2" + " Local " +
             "    3\r\n"},
        {"no speed file: six blanks", caller("A", "B", "", "Unavailable"),
         " A" + blanks(20) + " B" + blanks(19) + " Unavailable" + blanks(8) + "  2" + blanks(7) +
             "    3\r\n"},
        {"seven-character speed pushes the last column right",
         caller("A", "B", "115200E", "Unavailable"),
         " A" + blanks(20) + " B" + blanks(19) + " Unavailable" + blanks(8) + "  2" + " 115200E" +
             "    3\r\n"},
        {"new caller", caller("A", "B", " ", "Unavailable", LastField::kNewCaller, 0),
         " A" + blanks(20) + " B" + blanks(19) + " Unavailable" + blanks(8) + "  2" + blanks(7) +
             " New!\r\n"},
        {"security level 0 and a wide negative one",
         caller("A", "B", "2400", "Unavailable", LastField::kSecurityLevel, -12345, 1000),
         " A" + blanks(20) + " B" + blanks(19) + " Unavailable" + blanks(8) + "1000" + "   2400" +
             " -12345\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formatted(c.row).plain, c.plain);
    }
    // Every value fitting: 78 characters and the line end.
    EXPECT_EQ(formatted(caller("Ann", "Rome", "2400", "In a Door")).plain.size(), 78u + 2u);
}

TEST(RowFormatTest, CallerColourRowsPlaceEachSequenceAfterTheOpeningBlank) {
    NodeRow row = caller("Ann", "Rome", "2400", "In a Door", LastField::kNewCaller, 0, 7);
    // The opening blank of a column comes before its escape sequence. The node column has no
    // opening blank, so its sequence directly follows the activity's padding.
    EXPECT_EQ(formatted(row).colour, " \033[4mAnn" + blanks(18) + " \033[5mRome" + blanks(16) +
                                         " \033[6mIn a Door" + blanks(10) + "\033[7m  7" +
                                         " \033[8m  2400" + " \033[9mNew!\r\n");

    // An unknown activity takes the code 1;31;5 in place of the configured 6 and is followed by a
    // reset, so that its attributes do not run on into the node column.
    row.activity = "Error - tell Sysop!";
    row.activityKnown = false;
    const std::string colour = formatted(row).colour;
    // Only the part around the activity is searched for, as the rest of the row was compared
    // above. The text is exactly 19 characters, the full column, so no padding stands before the
    // reset.
    EXPECT_NE(colour.find(blanks(16) + " \033[1;31;5mError - tell Sysop!\033[0m\033[7m  7"),
              std::string::npos)
        << colour;
}

TEST(RowFormatTest, FreeNodeRowsShowTheTextOrTheRefusal) {
    struct Case {
        const char* what;
        NodeRow row;
        std::string middle;  // columns 23 to 63
    };
    // Each middle is 41 characters: an opening blank and a text column of 40. The refusal has 36
    // characters, hence its 4 trailing blanks.
    const Case cases[] = {
        {"text", freeNode("Waiting for a call"), " Waiting for a call" + blanks(22)},
        {"refusal", freeNode("Sysop only", true), " You do not have access to this node.    "},
        {"blank text", freeNode(" "), blanks(41)},
        {"forty characters", freeNode(std::string(40, 'x')), " " + std::string(40, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = formatted(c.row);
        EXPECT_EQ(bytes.plain, " No caller this node  " + c.middle + "  3\r\n");
        // The text column brings no sequence of its own, so it keeps the attributes set by the 0
        // in front of the first column, up to the node's 7.
        EXPECT_EQ(bytes.colour, " \033[0mNo caller this node  " + c.middle + "\033[7m  3\r\n");
        EXPECT_EQ(bytes.plain.size(), 66u + 2u);
    }
    // A four-digit node overflows its column of 3 and is still printed whole; the blank before it
    // is the text's padding.
    EXPECT_TRUE(formatted(freeNode("x", false, 1234)).plain.ends_with(" 1234\r\n"));
}

TEST(RowFormatTest, CellsCarryTheColumnsAndColourCodesOfTheTable) {
    NodeRow row = caller("Ann", "Rome", "2400", "Error - tell Sysop!");
    row.activityKnown = false;
    const std::vector<RowCell> cells = rowCells(row, kColours);
    // This has to stop the test on a mismatch, because the loop below indexes the expected vectors
    // by the cell count.
    ASSERT_EQ(cells.size(), 6u);
    // These widths add up to 73; with the opening blanks of five columns, all but the node's, that
    // gives the 78 characters of a full row.
    const std::vector<std::size_t> widths{21, 20, 19, 3, 6, 4};
    const std::vector<std::string> values{"Ann", "Rome", "Error - tell Sysop!", "2", "2400", "3"};
    const std::vector<std::string> codes{"4", "5", "1;31;5", "7", "8", "9"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE("column " + std::to_string(i + 1));
        EXPECT_EQ(cells[i].column.width, widths[i]);
        EXPECT_EQ(cells[i].value, values[i]);
        EXPECT_EQ(cells[i].colourCode, codes[i]);
        // Only the third cell, the activity, asks for a reset, and it does so because
        // activityKnown was cleared above.
        EXPECT_EQ(cells[i].resetAfter, i == 2);
    }

    const std::vector<RowCell> free = rowCells(freeNode("Hello"), kColours);
    ASSERT_EQ(free.size(), 3u);
    EXPECT_EQ(free[0].column.width, 21u);
    EXPECT_EQ(free[1].column.width, 40u);
    EXPECT_EQ(free[2].column.width, 3u);
    EXPECT_EQ(free[0].value, kNoCallerWords);
    EXPECT_EQ(free[0].colourCode, "0");
    EXPECT_EQ(free[1].colourCode, "");
    // The value in a cell is unpadded; filledValue does the padding. Text is filled on the right,
    // 5 characters and 35 blanks, and the node number on the left.
    EXPECT_EQ(filledValue(free[1]), "Hello" + blanks(35));
    EXPECT_EQ(filledValue(free[2]), "  3");
}

}  // namespace
}  // namespace zavi
