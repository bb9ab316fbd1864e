/*
 * Writes bulletins for node 3 on a FakePlatform and compares the bytes of the plain and the colour
 * file with texts spelled out here. The writer is driven in its fixed order: open, header, rows,
 * footer, close. The fixture holds the configuration and board name that the steps share, so a
 * test changes those first and then calls open() or writeBulletin(). Opening and closing return
 * results that name the error and the file it struck; the steps between them report nothing here,
 * so lost bytes come to light at the close.
 */
#include "generator/bulletin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/config.h"
#include "generator/progress_screen.h"
#include "support/fake_platform.h"
#include "support/test_files.h"

namespace zavi {
namespace {

using testing::FakePlatform;
using testing::linesOf;

// Bytes CD and C4 are the double and single horizontal lines of code page 437. Both rules are 79
// columns wide, with the CR LF on top of that.
const std::string kDoubleRule = std::string(79, '\xCD') + "\r\n";
const std::string kSingleRule = std::string(79, '\xC4') + "\r\n";
const std::string kSecTitles =
    " Caller                From                 Is                 Node  Bps   Sec\r\n";
const std::string kCallsTitles =
    " Caller                From                 Is                 Node  Bps Calls\r\n";

class BulletinTest : public ::testing::Test {
  protected:
    BulletinTest() {
        std::filesystem::create_directories(fake.root() / "display");
        config.displayDirectory = fake.path("display");
        // Nine different values, so that the digit in an escape sequence tells which colour was
        // used: in the frame the title shows 1, the rules 2 and the column titles 3.
        config.colours = ColourSet{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}};
    }

    void setFlags(const std::string& flags) { splitFlags(config, flags); }

    // The paths are built from the configuration at each call, so changes to it must be made
    // before.
    Result<BulletinWriter> open() { return openBulletin(boardPaths(fake, config), "3", fake); }

    // A whole bulletin with `rows` dummy rows; returns the plain and colour bytes.
    std::pair<std::string, std::string> writeBulletin(int rows) {
        // Returns a value, so it can't use the ASSERT checks of GoogleTest, which need a void
        // function; hence EXPECT. The files are read back only after closeBulletin has finished
        // them, and a file that isn't there shows up as "missing" in the comparison.
        Result<BulletinWriter> bulletin = open();
        EXPECT_TRUE(bulletin);
        writeHeader(*bulletin, boardName, config, progress);
        for (int row = 1; row <= rows; ++row) {
            beginRow(*bulletin);
            const std::string text = "row " + std::to_string(row) + "\r\n";
            // The first text goes to the plain file and the second to the colour file. The 7 is
            // the row's own colour, given here and not taken from the configuration.
            writeElement(*bulletin, text, "\033[7m" + text);
            endRow(*bulletin);
        }
        writeFooter(*bulletin, config, progress);
        EXPECT_TRUE(closeBulletin(*bulletin));
        return {fake.readFile("display/SFNOD3.BBS").value_or("missing"),
                fake.readFile("display/SFNOD3.CLR").value_or("missing")};
    }

    // Must stay declared before progress, which is constructed from it.
    FakePlatform fake;
    ProgressScreen progress{fake};
    Configuration config;
    std::string boardName = "Test Board";
};

TEST_F(BulletinTest, CreatesBothFilesAfterTheNodeTruncatingOldOnes) {
    fake.writeFile("display/SFNOD3.BBS", "an old bulletin");
    fake.writeFile("display/SFNOD3.CLR", "an old colour bulletin");
    const Result<BulletinWriter> bulletin = open();
    ASSERT_TRUE(bulletin);
    EXPECT_EQ(bulletin->plainPath, fake.path("display") + "\\SFNOD3.BBS");
    EXPECT_EQ(bulletin->colourPath, fake.path("display") + "\\SFNOD3.CLR");
    // The count starts at 5, not 0, which fits the first pause code before row 20: 5 + 19 rows
    // make 24, the same distance as between later pauses.
    EXPECT_EQ(bulletin->pageLineCount, 5);
    EXPECT_EQ(fake.readFile("display/SFNOD3.BBS"), "");
    EXPECT_EQ(fake.readFile("display/SFNOD3.CLR"), "");
}

// Together with the next test this fixes the order of opening: the plain file comes first, so when
// it fails the old colour bulletin is still untouched.
TEST_F(BulletinTest, PlainBulletinNotCreatedIsErrorSevenAndLeavesTheColourOne) {
    fake.writeFile("display/SFNOD3.CLR", "an old colour bulletin");
    fake.failCreates = {"SFNOD3.BBS"};
    const Result<BulletinWriter> bulletin = open();
    ASSERT_FALSE(bulletin);
    EXPECT_EQ(bulletin.error().state, kPlainBulletinNotCreated);
    EXPECT_EQ(bulletin.error().path, fake.path("display") + "\\SFNOD3.BBS");
    EXPECT_EQ(fake.readFile("display/SFNOD3.CLR"), "an old colour bulletin");
}

TEST_F(BulletinTest, ColourBulletinNotCreatedIsErrorEightAndThePlainOneIsEmpty) {
    fake.writeFile("display/SFNOD3.BBS", "an old bulletin");
    fake.failCreates = {"SFNOD3.CLR"};
    const Result<BulletinWriter> bulletin = open();
    ASSERT_FALSE(bulletin);
    EXPECT_EQ(bulletin.error().state, kColourBulletinNotCreated);
    EXPECT_EQ(bulletin.error().path, fake.path("display") + "\\SFNOD3.CLR");
    // The plain file was opened, and so emptied, before the colour one failed; its old text is not
    // restored.
    EXPECT_EQ(fake.readFile("display/SFNOD3.BBS"), "");
}

TEST_F(BulletinTest, HeaderLinePlacesTheTitleByTheBoardNameLength) {
    struct Case {
        std::string boardName;
        int indent;
    };
    // The indent is (54 - length) / 2 rounded down: 27 for no name, 39 / 2 = 19 for fifteen
    // characters and 38 / 2 = 19 for sixteen, 12 for thirty.
    const Case cases[] = {
        {"", 27},
        {"Fifteen chars!!", 19},
        {"Sixteen chars!!!", 19},
        {"Exactly thirty characters long", 12},
        // A longer name is cut to the thirty characters the header holds.
        {"Exactly thirty characters long and more", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("board name \"" + c.boardName + "\"");
        boardName = c.boardName;
        auto [plain, colour] = writeBulletin(0);
        const std::string name = c.boardName.substr(0, 30);
        const std::string title = "\xF0 Who is logged on " + name + " now? \xF0\r\n";
        EXPECT_EQ(linesOf(plain).at(0), "\x03" + std::string(c.indent, ' ') + title);
        // The colour file moves the cursor instead of writing spaces, one column less than the
        // indent, because a space follows the colour code. An indent of 27 becomes a move of 26
        // and that space.
        EXPECT_EQ(linesOf(colour).at(0),
                  "\x03\033[" + std::to_string(c.indent - 1) + "C\033[1m " + title);
    }
}

TEST_F(BulletinTest, FrameAroundTheRowsInBothForms) {
    setFlags("YNS");
    auto [plain, colour] = writeBulletin(1);
    EXPECT_EQ(linesOf(plain), (std::vector<std::string>{
                                  "\x0C\x03" + std::string(22, ' ') +
                                      "\xF0 Who is logged on Test Board now? \xF0\r\n",
                                  kDoubleRule,
                                  kSecTitles,
                                  kSingleRule,
                                  "row 1\r\n",
                                  kDoubleRule,
                                  "-=\xFE ZAVI v1.01e \xFE=-\r\n",
                              }));
    // The colour codes take no columns, so both files look alike on the screen: the column titles
    // keep their leading space, with the code after it. The footer's codes 0 and 1;37 are not
    // among the configured colours.
    EXPECT_EQ(linesOf(colour),
              (std::vector<std::string>{
                  "\x0C\x03\033[21C\033[1m \xF0 Who is logged on Test Board now? \xF0\r\n",
                  "\033[2m" + kDoubleRule,
                  " \033[3m" + kSecTitles.substr(1),
                  "\033[2m" + kSingleRule,
                  "\033[7mrow 1\r\n",
                  "\033[2m" + kDoubleRule,
                  "\033[0m-=\xFE \033[1;37mZAVI \033[0mv1.01e \xFE=-\r\n",
              }));
}

TEST_F(BulletinTest, FlagsCountOnlyAsUpperCaseYAndS) {
    struct Case {
        std::string flags;
        bool clear;
        bool secTitles;
        bool pause;
    };
    // The place of a flag decides its meaning: the first Y puts the form feed at the start, the
    // second Y the pause code at the end, and an S in third place picks the "Sec" titles. In any
    // other case, lower case and missing flags included, the switch is off and the titles say
    // "Calls".
    const Case cases[] = {
        {"YNS", true, true, false},   {"yns", false, false, false}, {"Y", true, false, false},
        {"NYT", false, false, true},  {"YYS", true, true, true},    {"", false, false, false},
        {"nys", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags \"" + c.flags + "\"");
        setFlags(c.flags);
        auto [plain, colour] = writeBulletin(0);
        for (const std::string& file : {plain, colour}) {
            EXPECT_TRUE(file.starts_with(c.clear ? "\x0C\x03" : "\x03"));
            EXPECT_EQ(file[0] == '\x0C', c.clear);
            EXPECT_NE(file.find(c.secTitles ? "Bps   Sec\r\n" : "Bps Calls\r\n"),
                      std::string::npos);
            EXPECT_EQ(file.ends_with("\xFE=-\r\n\x10\r\n"), c.pause);
            EXPECT_EQ(file.ends_with("\xFE=-\r\n"), !c.pause);
        }
    }
}

TEST_F(BulletinTest, PauseCodeStandsBeforeRowTwentyAndEveryTwentyFourRowsAfter) {
    struct Case {
        int rows;
        std::vector<int> pausedRows;
    };
    // Each pause is tested on both sides of its edge: 19 and 20 rows, 43 and 44, 67 and 68.
    const Case cases[] = {
        {1, {}},        {19, {}},       {20, {20}},         {43, {20}},
        {44, {20, 44}}, {67, {20, 44}}, {68, {20, 44, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        auto [plain, colour] = writeBulletin(c.rows);
        for (const std::string& file : {plain, colour}) {
            std::vector<int> paused;
            for (int row = 1; row <= c.rows; ++row) {
                // The CR LF belongs to the search, or "row 2" would also be found in "row 20".
                const std::string text = "row " + std::to_string(row) + "\r\n";
                std::size_t at = file.find(text);
                ASSERT_NE(at, std::string::npos);
                // In the colour file the row's own colour comes first.
                std::size_t rowStart = file.compare(at - 4, 4, "\033[7m") == 0 ? at - 4 : at;
                if (file[rowStart - 1] == '\x10') {
                    paused.push_back(row);
                }
            }
            EXPECT_EQ(paused, c.pausedRows);
            // Counts the whole file, so a pause code anywhere but before a row fails too. No flags
            // are set in this test, so the footer adds none of its own.
            EXPECT_EQ(std::count(file.begin(), file.end(), '\x10'),
                      static_cast<long>(c.pausedRows.size()));
        }
    }
}

TEST_F(BulletinTest, BulletinThatLostBytesIsErrorElevenNamingTheFile) {
    struct Case {
        std::string fullFile;
        std::string failedPath;
    };
    const Case cases[] = {
        {"SFNOD3.BBS", "\\SFNOD3.BBS"},
        {"SFNOD3.CLR", "\\SFNOD3.CLR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullFile + " on a full disk");
        fake.diskSpace.clear();
        // Too little for any bulletin, as the two double rules alone take 162 bytes. The limits
        // are cleared first so that just one of the files runs full in each case.
        fake.diskSpace[c.fullFile] = 100;
        Result<BulletinWriter> bulletin = open();
        ASSERT_TRUE(bulletin);
        writeHeader(*bulletin, boardName, config, progress);
        writeFooter(*bulletin, config, progress);
        const Status closed = closeBulletin(*bulletin);
        ASSERT_FALSE(closed);
        EXPECT_EQ(closed.error().state, kBulletinNotWritten);
        EXPECT_EQ(closed.error().path, fake.path("display") + c.failedPath);
        // Both files are let go even though only one of them failed.
        EXPECT_EQ(bulletin->plain, nullptr);
        EXPECT_EQ(bulletin->colour, nullptr);
    }
}

}  // namespace
}  // namespace zavi
