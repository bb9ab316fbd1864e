/*
 * Lays out small boards on a fake platform, writes only their node rows, and compares the
 * resulting lines character by character. Each test fills in a Board and hands it to rowsOf(),
 * which takes it through layout, opening, row writing and closing, then reads both bulletins back
 * from disk. The boards are deliberately uneven, with short files, missing speed files and odd
 * flags, so that a value left over from an earlier row would show up in a later one. The offsets
 * in the checks are fixed columns of the plain row: the speed starts at 66 and the last column's
 * leading blank is at 73.
 */
#include "generator/node_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/bulletin.h"
#include "generator/progress_screen.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/opened_board.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

// One entry per node in node order, each line with its \r\n still on it. Both lists are empty when
// the board or the bulletin could not be opened.
struct Rows {
    std::vector<std::string> plain;
    std::vector<std::string> colour;
};

class NodeRowsTest : public ::testing::Test {
  protected:
    // Lays out the board and writes its node rows, and nothing else, into
    // both bulletins of node 1.
    Rows rowsOf(Board board, std::int16_t callerLevel = 10) {
        board.hostDirectory = "";
        // Nine different one-digit colours, so that a sequence in a colour row tells which entry
        // it came from: \033[9m is the ninth.
        board.colours = ColourSet{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}};
        layOutBoard(board, fake.root());
        std::optional<OpenedBoard> opened = openBoard(fake);
        if (!opened) {
            // Empty rows make the size assertion in the calling test fail, which stops it before
            // it indexes a row.
            return Rows{};
        }
        Result<BulletinWriter> bulletin = openBulletin(opened->paths, "1", fake);
        EXPECT_TRUE(bulletin);
        // EXPECT_TRUE records the failure but goes on, and an ASSERT cannot be used in a function
        // that returns a value, so this return keeps the failed result from being dereferenced.
        if (!bulletin) {
            return Rows{};
        }
        EXPECT_TRUE(writeNodeRows(opened->rowInputs(fake, callerLevel, progress), *bulletin));
        EXPECT_TRUE(closeBulletin(*bulletin));
        // Read back only after the bulletin is closed, so the lines compared are those of finished
        // files.
        Rows rows{linesOf(fake.readFile("display/SFNOD1.BBS").value_or("")),
                  linesOf(fake.readFile("display/SFNOD1.CLR").value_or(""))};
        // The page pause in front of row 20 belongs to the frame, not the row.
        for (auto* lines : {&rows.plain, &rows.colour}) {
            // The size is checked first because index 19 exists only on boards of 20 nodes or
            // more.
            if (lines->size() >= 20 && (*lines)[19].starts_with('\x10')) {
                (*lines)[19].erase(0, 1);
            }
        }
        return rows;
    }

    // Standard output is no terminal, so it holds only the console texts.
    FakePlatform fake;
    // Built from fake, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    ProgressScreen progress{withoutTerminal(fake)};
};

TEST_F(NodeRowsTest, LastColumnShowsSecurityLevelOrCallsOrNew) {
    struct Case {
        std::string flags;
        std::int16_t securityLevel;
        std::int16_t callCount;
        std::string last;
    };
    // Only a capital S in third place selects the security level: "yns" with no calls gives
    // "New!", not 9. Otherwise the call count is shown, with "New!" for exactly zero, so -1 is
    // still written as a number.
    const Case cases[] = {
        {"YNS", 0, 0, "   0"},    {"YNS", -5, 3, "  -5"}, {"YNS", 250, 0, " 250"},
        {"YNT", 50, 0, "New!"},   {"YNT", 50, 7, "   7"}, {"yns", 9, 0, "New!"},
        {"Y", 1, 12345, "12345"},  // wider than its column: written whole
        {"YN", 1, -1, "  -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags \"" + c.flags + "\"");
        Board board;
        board.flagsLine = c.flags;
        board.users = {person("Ann", "Rome", c.securityLevel, c.callCount)};
        board.nodes = {callerNode(0)};
        Rows rows = rowsOf(board);
        ASSERT_EQ(rows.plain.size(), 1u);
        EXPECT_EQ(rows.plain[0].substr(73), " " + c.last + "\r\n");
        EXPECT_TRUE(rows.colour[0].ends_with(" \033[9m" + c.last + "\r\n"));
    }
}

TEST_F(NodeRowsTest, EveryNodeGetsItsOwnPairAndStatusRecordWhateverCameBefore) {
    Board board;
    board.users = {person("Ann", "Rome"), person("Bob", "Oslo")};
    // The indexes count from 0 into users, so node 1 shows Bob and node 2 Ann, the reverse of the
    // user file's order.
    board.nodes = {callerNode(1), callerNode(0), emptyNode("Third node text"),
                   emptyNode("Fourth node text")};
    board.nodePairsWritten = 3;  // node 4 has no pair in the file
    Rows rows = rowsOf(board);
    ASSERT_EQ(rows.plain.size(), 4u);
    EXPECT_EQ(rows.plain[0].substr(0, 5), " Bob ");
    EXPECT_EQ(rows.plain[1].substr(0, 5), " Ann ");
    EXPECT_EQ(rows.plain[2],
              " No caller this node   Third node text" + std::string(25, ' ') + "  3\r\n");
    // A missing pair reads as a single blank and private level 0.
    EXPECT_EQ(rows.plain[3], " No caller this node  " + std::string(41, ' ') + "  4\r\n");
}

TEST_F(NodeRowsTest, ColourRowsCarryTheirSequencesAndNoOthers) {
    Board board;
    board.users = {person("Ann", "Rome")};
    board.nodes = {callerNode(0, 'T'), callerNode(0, 'A'), emptyNode()};
    Rows rows = rowsOf(board);
    ASSERT_EQ(rows.colour.size(), 3u);
    // Counts escape characters, each of which begins one sequence.
    auto sequences = [](const std::string& row) {
        std::size_t count = 0;
        for (std::size_t at = row.find('\033'); at != std::string::npos;
             at = row.find('\033', at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(sequences(rows.colour[0]), 6u);
    EXPECT_EQ(sequences(rows.colour[1]), 7u);  // five of the configuration, error and reset
    EXPECT_EQ(sequences(rows.colour[2]), 2u);
    // Without its sequences a colour row is the plain row.
    for (std::size_t i = 0; i < rows.colour.size(); ++i) {
        std::string stripped;
        const std::string& row = rows.colour[i];
        for (std::size_t at = 0; at < row.size(); ++at) {
            if (row[at] == '\033') {
                // Leaves at on the closing m, and the loop's own increment then steps past it.
                at = row.find('m', at);
            } else {
                stripped.push_back(row[at]);
            }
        }
        EXPECT_EQ(stripped, rows.plain[i]);
    }
}

TEST_F(NodeRowsTest, SpeedColumnShowsEachNodesOwnFileAndNeverAnEarlierOne) {
    Board board;
    board.users = {person("Ann", "Rome")};
    // Node 2's speed file is empty and node 3's is missing. Both follow a node with a speed, so a
    // value carried over would show in their blank columns.
    board.nodes = {callerNode(0, 'L', "9600E\r\n"),  callerNode(0, 'L', ""),
                   callerNode(0, 'L', std::nullopt), callerNode(0, 'L', "2400"),
                   callerNode(0, 'L', "Local \r\n"), callerNode(0, 'L', "115200E\r\n")};
    Rows rows = rowsOf(board);
    ASSERT_EQ(rows.plain.size(), 6u);
    auto bps = [&](std::size_t row, std::size_t width = 7) {
        // One blank, then the speed set to the right in six characters: "2400" gives three blanks
        // in all, while "Local " fills the field with its own trailing blank.
        return rows.plain[row].substr(66, width);
    };
    EXPECT_EQ(bps(0), "  9600E");
    EXPECT_EQ(bps(1), "       ");
    EXPECT_EQ(bps(2), "       ");
    EXPECT_EQ(bps(3), "   2400");
    EXPECT_EQ(bps(4), " Local ");
    EXPECT_EQ(bps(5, 8), " 115200E");  // seven characters push the last column right
    // One more than the usual 80, which is 78 columns and the line end.
    EXPECT_EQ(rows.plain[5].size(), 81u);
    // Comparing the whole output also shows that the empty file of node 2 is not reported; only
    // the missing one is.
    EXPECT_EQ(fake.stdoutBytes, "\n\n\nCannot open " + fake.path("work/ZAVI3.DAT") +
                                    " file.\nError Handled.  Continuing on!\n");
}

TEST_F(NodeRowsTest, ShortHostFilesNeverShowAnotherCallersData) {
    Board board;
    board.users = {person("Ann Example", "Rome", 77, 5)};
    board.nodes = {callerNode(0, 'T'), callerNode(9, 'D'), callerNode(0, 'F')};
    // Node 3 is set up with a caller, but without its status record it must come out as a free
    // node, not with node 2's status.
    board.statusRecordsWritten = 2;  // node 3 has no status record
    // With S the last column is the security level, so Ann's 77 would appear in node 2's row if
    // her record were reused; the row must show 0.
    board.flagsLine = "YNS";
    Rows rows = rowsOf(board);
    ASSERT_EQ(rows.plain.size(), 3u);
    EXPECT_EQ(rows.plain[0].substr(0, 13), " Ann Example ");
    // User 9 is past the end of the user file: a caller row with nothing in it.
    EXPECT_EQ(rows.plain[1], " " + std::string(21, ' ') + " " + std::string(20, ' ') +
                                 " In a Door" + std::string(10, ' ') + "  2" + "  9600 " +
                                 "    0\r\n");
    EXPECT_EQ(rows.plain[2],
              " No caller this node   Waiting for a call" + std::string(22, ' ') + "  3\r\n");
}

}  // namespace
}  // namespace zavi::testing
