// The rows as records, gathered from a board on disk without any bulletin:
// what an output other than the bulletins gets to format.
#include "board/node_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/progress_screen.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/opened_board.h"
#include "support/screen_checks.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

class NodeRowTest : public ::testing::Test {
  protected:
    // Opens the board's files as a run does and gathers its rows for a viewer
    // of `viewerLevel`; `progress` null gathers without progress messages.
    std::vector<NodeRow> rowsOf(Board board, std::int16_t viewerLevel,
                                ProgressScreen* progress = nullptr) {
        NoProgress none;
        board.hostDirectory = "";
        layOutBoard(board, fake.root());
        std::optional<OpenedBoard> opened = openBoard(fake);
        std::vector<NodeRow> rows;
        if (!opened) {
            return rows;
        }
        EXPECT_TRUE(
            gatherNodeRows(opened->rowInputs(fake, viewerLevel,
                                             progress ? static_cast<Progress&>(*progress) : none),
                           [&](const NodeRow& row) { rows.push_back(row); }));
        return rows;
    }

    // What the node pane showed after each write to the screen.
    std::vector<std::string> nodePanes() const {
        std::vector<std::string> shown;
        for (const Panes& panes : panesAfterEach(fake.stdoutWrites())) {
            shown.push_back(panes.node);
        }
        return shown;
    }

    FakePlatform fake;
};

TEST_F(NodeRowTest, RecordsHoldWhatEachRowShows) {
    Board board;
    board.flagsLine = "YNT";
    board.users = {person("Ann Example", "Rome", 50, 0), person("Bob", "Oslo", 20, 7)};
    board.nodes = {callerNode(0, 'd', "9600E\r\n"), callerNode(1, '?', std::nullopt),
                   emptyNode("Open to all", "5"), emptyNode("Sysop only", "100")};
    const std::vector<NodeRow> rows = rowsOf(board, 10);
    ASSERT_EQ(rows.size(), 4u);

    EXPECT_EQ(rows[0].node, 1);
    EXPECT_TRUE(rows[0].hasCaller);
    EXPECT_EQ(rows[0].name, "Ann Example");
    EXPECT_EQ(rows[0].city, "Rome");
    EXPECT_EQ(rows[0].activityCode, 'd');
    EXPECT_EQ(rows[0].activity, "In a Door");
    EXPECT_TRUE(rows[0].activityKnown);
    EXPECT_EQ(rows[0].speed, "9600E");
    EXPECT_EQ(rows[0].lastField, LastField::kNewCaller);
    EXPECT_EQ(lastFieldText(rows[0]), "New!");

    EXPECT_EQ(rows[1].activity, "Error - tell Sysop!");
    EXPECT_FALSE(rows[1].activityKnown);
    EXPECT_EQ(rows[1].speed, "");  // no speed file
    EXPECT_EQ(rows[1].lastField, LastField::kCalls);
    EXPECT_EQ(lastFieldText(rows[1]), "7");

    EXPECT_FALSE(rows[2].hasCaller);
    EXPECT_FALSE(rows[2].refused);
    EXPECT_EQ(rows[2].freeNodeText, "Open to all");

    // A caller's row says what the node shows once the caller has gone.
    BoardNode privateCaller = callerNode(0);
    privateCaller.noCallerText = "Sysop only";
    privateCaller.privateLevel = "100";
    board.nodes[1] = privateCaller;
    const std::vector<NodeRow> again = rowsOf(board, 10);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_FALSE(again[0].refused);
    EXPECT_EQ(again[0].freeNodeText, "Waiting for a call");
    EXPECT_TRUE(again[1].refused);
    EXPECT_EQ(again[1].freeNodeText, kRefusalText);

    // A refused viewer's row carries the refusal, never the node's own text.
    EXPECT_EQ(rows[3].node, 4);
    EXPECT_TRUE(rows[3].refused);
    EXPECT_EQ(rows[3].freeNodeText, kRefusalText);
}

// The Is column of a caller's row: the status record's code looked up alone.
TEST(ActivityTest, ActivityCodeGivesTheIsColumnInEitherLetterCase) {
    struct Case {
        std::uint8_t code;
        std::string_view text;
        bool known;
    };
    const Case cases[] = {
        {'L', "Logging On", true},
        {'l', "Logging On", true},
        {'D', "In a Door", true},
        {'d', "In a Door", true},
        {'F', "Viewing a File List", true},
        {'f', "Viewing a File List", true},
        {'T', "Transferring a File", true},
        {'t', "Transferring a File", true},
        {'R', "Using Message Base", true},
        {'r', "Using Message Base", true},
        {'N', "In Node Chat  (Acc)", true},
        {'n', "In Node Chat  (Acc)", true},
        {'C', "Chatting with Sysop", true},
        {'c', "Chatting with Sysop", true},
        {'U', "Unavailable", true},
        {'u', "Unavailable", true},
        {'Q', "In a Questionnaire", true},
        {'q', "In a Questionnaire", true},
        {'W', "In Node Chat  (Req)", true},
        {'w', "In Node Chat  (Req)", true},
        {0x00, "Available for Chat", true},
        {'A', "Error - tell Sysop!", false},
        {'?', "Error - tell Sysop!", false},
        {'0', "Error - tell Sysop!", false},
        {0x8C, "Error - tell Sysop!", false},
        {0xFF, "Error - tell Sysop!", false},
        // Only a to z are letters: the byte 0x00 + 0x20 is no "Available".
        {0x20, "Error - tell Sysop!", false},
        {'L' + 0x80, "Error - tell Sysop!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const Activity activity = activityOf(c.code);
        EXPECT_EQ(activity.text, c.text);
        EXPECT_EQ(activity.known, c.known);
    }
}

TEST_F(NodeRowTest, SecurityLevelChoiceNeverGivesNew) {
    Board board;
    board.flagsLine = "YNS";
    board.users = {person("Ann", "Rome", 0, 0)};
    board.nodes = {callerNode(0)};
    const std::vector<NodeRow> rows = rowsOf(board, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].lastField, LastField::kSecurityLevel);
    EXPECT_EQ(lastFieldText(rows[0]), "0");
}

// A free node's text shows to a viewer of at least its private level (a
// number by the number rule); below it, the refusal.
TEST_F(NodeRowTest, TheViewersLevelDecidesBetweenTextAndRefusal) {
    struct Case {
        std::int16_t viewerLevel;
        std::string privateLevel;
        bool refused;
    };
    const Case cases[] = {
        {10, "10", false}, {10, "11", true}, {10, "9", false},         {19, "20", true},
        {20, "20", false}, {-1, "20", true}, {0, "", false},           {-1, "", true},
        {5, "abc", false}, {5, " 6x", true}, {-25536, "40000", false}, {-32768, "-32767", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("viewer " + std::to_string(c.viewerLevel) + ", private \"" + c.privateLevel +
                     "\"");
        Board board;
        board.nodes = {emptyNode("Members", c.privateLevel)};
        const std::vector<NodeRow> rows = rowsOf(board, c.viewerLevel);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].refused, c.refused);
        EXPECT_EQ(rows[0].freeNodeText, c.refused ? std::string(kRefusalText) : "Members");
    }
}

// The node count is tested after each row, by the number rule, so node 1
// always gets one; the node messages end with the last row.
TEST_F(NodeRowTest, NodeOneAlwaysGetsARowAndTheCountEndsTheLoop) {
    struct Case {
        std::string nodeCountText;
        std::size_t rows;
    };
    const Case cases[] = {{"3", 3}, {"1", 1}, {"0", 1}, {"-5", 1}, {"abc", 1}, {" ", 1}, {"2x", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("node count \"" + c.nodeCountText + "\"");
        Board board;
        board.nodes = {emptyNode("one"), emptyNode("two"), emptyNode("three"), emptyNode("four")};
        board.nodeCountText = c.nodeCountText;
        ProgressScreen progress(fake);
        fake.clearRecords();
        const std::vector<NodeRow> rows = rowsOf(board, 10, &progress);
        ASSERT_EQ(rows.size(), c.rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].node, static_cast<int>(i + 1));
        }
        const std::string last = "Writing results for Node " + std::to_string(c.rows) + ".";
        const std::string next = "Writing results for Node " + std::to_string(c.rows + 1) + ".";
        const std::vector<std::string> shown = nodePanes();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), last);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), next), 0);
    }
}

TEST_F(NodeRowTest, HostTextsArriveWithControlBytesAsBlanksAndTheSysopsTextsAsTheyStand) {
    Board board;
    board.users = {person("\033[2JAnn\x82", "Ro\nme\x7F")};
    board.nodes = {callerNode(0, 'L',
                              "\x10"
                              "96\x0C\r\n"),
                   emptyNode("Free \x1B[5m\x10")};
    const std::vector<NodeRow> rows = rowsOf(board, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, " [2JAnn\x82");
    EXPECT_EQ(rows[0].city, "Ro me ");
    EXPECT_EQ(rows[0].speed, " 96 ");
    EXPECT_EQ(rows[1].freeNodeText, "Free \x1B[5m\x10");
}

TEST_F(NodeRowTest, WithoutAProgressScreenNothingReachesStandardOutput) {
    Board board;
    board.users = {person("Ann", "Rome")};
    board.nodes = {callerNode(0, 'L', std::nullopt), emptyNode()};
    fake.terminal = true;
    EXPECT_EQ(rowsOf(board, 10).size(), 2u);
    EXPECT_EQ(fake.stdoutBytes, "");

    // With one, the reads show their messages and the missing speed file.
    ProgressScreen progress(fake);
    fake.clearRecords();
    EXPECT_EQ(rowsOf(board, 10, &progress).size(), 2u);
    ASSERT_FALSE(nodePanes().empty());
    EXPECT_EQ(nodePanes().back(), "Writing results for Node 2.");
    EXPECT_NE(fake.stdoutBytes.find("Error Handled.  Continuing on!"), std::string::npos);
}

}  // namespace
}  // namespace zavi::testing
