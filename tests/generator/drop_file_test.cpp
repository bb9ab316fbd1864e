/*
 * Exercises reading the drop file SFDOORS.DAT and writing the speed file made from it, on a
 * platform double whose files live in a scratch root. A test builds the bytes of a drop file with
 * dropFile, passes them through readDrop, which stores them and runs the real reader, and then
 * checks the parsed fields or the failure state. The speed file tests hand that result on to
 * writeSpeedFile and compare the bytes left in the work directory. The fixture's state belongs to
 * the latest read alone, so it has to be checked before the next one.
 */
#include "generator/drop_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "generator/progress_screen.h"
#include "support/fake_platform.h"
#include "support/opened_board.h"

namespace zavi {
namespace {

using testing::FakePlatform;

// A drop file of 24 CR LF lines: each line names itself ("#3") unless the
// test gives its text.
std::string dropFile(const std::map<int, std::string>& lines, int count = 24,
                     const std::string& lineEnd = "\r\n") {
    std::string bytes;
    for (int number = 1; number <= count; ++number) {
        auto given = lines.find(number);
        bytes += (given != lines.end() ? given->second : "#" + std::to_string(number)) + lineEnd;
    }
    return bytes;
}

class DropFileTest : public ::testing::Test {
  protected:
    // The paths are computed from fake in the initialiser list, so fake must stay declared ahead
    // of paths and progress. The work directory is made here because the speed file is created
    // inside it.
    DropFileTest() : paths(boardPathsOf(fake, fake.path("work"))) {
        std::filesystem::create_directories(fake.root() / "work");
    }

    // The drop file read from `bytes`; its failure state (0 for none) in `state`.
    DropInfo readDrop(const std::string& bytes) {
        fake.writeFile("SFDOORS.DAT", bytes);
        Result<DropInfo> drop = readDropFile(fake, progress);
        // A failed read hands back a default DropInfo, which looks like a result; only a state of
        // 0 tells that the fields came from the file.
        state = drop ? 0 : drop.error().state;
        return drop ? *drop : DropInfo{};
    }

    // Standard output is no terminal, so it holds only the console texts.
    FakePlatform fake;
    ProgressScreen progress{withoutTerminal(fake)};
    BoardPaths paths;
    int state = 0;
};

TEST_F(DropFileTest, TakesLinesFiveElevenTwentyOneAndTwentyFour) {
    const DropInfo drop = readDrop(dropFile({{5, "14400"}, {11, "250"}, {21, "TRUE"}, {24, "3"}}));
    EXPECT_EQ(state, 0);
    EXPECT_EQ(drop.speedText, "14400");
    EXPECT_EQ(drop.callerSecurityLevel, 250);
    EXPECT_EQ(drop.speedSuffix, 'E');
    EXPECT_EQ(drop.nodeText, "3");
}

TEST_F(DropFileTest, LinesEndingInLfAloneReadTheSame) {
    const DropInfo drop =
        readDrop(dropFile({{5, "2400"}, {11, "20"}, {21, "TRUE"}, {24, "2"}}, 24, "\n"));
    EXPECT_EQ(state, 0);
    EXPECT_EQ(drop.speedText, "2400");
    EXPECT_EQ(drop.callerSecurityLevel, 20);
    EXPECT_EQ(drop.speedSuffix, 'E');
    EXPECT_EQ(drop.nodeText, "2");
}

TEST_F(DropFileTest, MissingDropFileIsErrorTwo) {
    // Calls the reader directly, since readDrop would first create the file whose absence is
    // tested.
    const Result<DropInfo> drop = readDropFile(fake, progress);
    ASSERT_FALSE(drop);
    EXPECT_EQ(drop.error().state, kDropFileNotOpened);
}

TEST_F(DropFileTest, SecurityLevelFollowsTheNumberRuleOnItsFirstFiveCharacters) {
    struct Case {
        std::string line;
        std::int16_t level;
    };
    // The level is a 16-bit number that wraps: 40000 - 65536 = -25536. Text after the digits is
    // ignored, and a line with no leading number gives 0.
    const Case cases[] = {
        {"20", 20}, {" 20", 20}, {"20 points", 20}, {"abc", 0},        {"", 0},
        {"-5", -5}, {"+7", 7},   {"40000", -25536}, {"123456", 12345},  // cut to five characters
                                                                        // before the rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line 11: \"" + c.line + "\"");
        EXPECT_EQ(readDrop(dropFile({{11, c.line}, {24, "1"}})).callerSecurityLevel, c.level);
    }
}

TEST_F(DropFileTest, LongLinesAreCutAndDoNotShiftTheLinesAfterThem) {
    const DropInfo drop =
        readDrop(dropFile({{3, std::string(400, 'x')}, {5, "115200 baud"}, {24, "4"}}));
    EXPECT_EQ(state, 0);
    EXPECT_EQ(drop.speedText, "115200 ");  // seven characters
    EXPECT_EQ(drop.nodeText, "4");
}

TEST_F(DropFileTest, ShortDropFileIsErrorTen) {
    // 20 and 23 lines: line 24, the node, is not there.
    for (int lines : {20, 23}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        readDrop(dropFile({{11, "30"}, {20, "TRUE"}}, lines));
        EXPECT_EQ(state, kNodeTextUnusable);
    }
    // A last line without its line end is still line 24.
    EXPECT_EQ(readDrop(dropFile({}, 23) + "7").nodeText, "7");
    EXPECT_EQ(state, 0);
}

TEST_F(DropFileTest, NodeTextThatCouldLeaveItsDirectoryOrReachATerminalIsErrorTen) {
    // Separators would move the speed file to another directory, and control bytes could act on a
    // terminal. Each refused character lies within the first four, the part that is kept.
    const std::string refused[] = {"1/2",
                                   "..\\",
                                   "/",
                                   "\\",
                                   std::string("\x01"),
                                   std::string("1\x7F"),
                                   std::string("1\x1B"),
                                   std::string("\x0C"),
                                   std::string("1\t")};
    for (const std::string& text : refused) {
        SCOPED_TRACE("line 24: \"" + text + "\"");
        readDrop(dropFile({{24, text}}));
        EXPECT_EQ(state, kNodeTextUnusable);
    }
}

TEST_F(DropFileTest, NodeTextIsKeptAsTheHostWroteItUpToFourCharacters) {
    struct Case {
        std::string line;
        std::string nodeText;
    };
    // The cut to four characters comes before the check for refused ones: "1234/.." loses its
    // slash and passes, while "1/2" does not. Bytes above 0x7F, blanks and an empty line are
    // accepted.
    const Case cases[] = {
        {"1", "1"},
        {"01", "01"},
        {"12", "12"},
        {"9999", "9999"},
        {"a1", "a1"},
        {"N-2", "N-2"},
        {"\x81", "\x81"},
        {"", ""},
        {".", "."},
        {"..", ".."},
        {"C:", "C:"},
        {"1 2", "1 2"},
        {" 1", " 1"},
        {"1 ", "1 "},
        {"12345", "1234"},
        {"*", "*"},
        {"?", "?"},
        {"a|b", "a|b"},
        {"1;2", "1;2"},
        {"[1]", "[1]"},
        {"\"1\"", "\"1\""},
        {"1+", "1+"},
        {"<1>", "<1>"},
        {"1,2", "1,2"},
        {"1=", "1="},
        {"+,;=", "+,;="},
        {"[]", "[]"},
        // Only the four characters kept go into file names.
        {"1234/..", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line 24: \"" + c.line + "\"");
        const DropInfo drop = readDrop(dropFile({{24, c.line}}));
        EXPECT_EQ(state, 0);
        EXPECT_EQ(drop.nodeText, c.nodeText);
    }
}

TEST_F(DropFileTest, SpeedFileHoldsSpeedAndSuffix) {
    struct Case {
        std::string speedLine;
        std::string flagLine;
        std::string content;
    };
    // Only the exact text TRUE gives the suffix E; "true" and "TRUE " give a blank. Likewise only
    // the exact speed "0" becomes Local, so "00" is written as it stands.
    const Case cases[] = {
        {"9600", "TRUE", "9600E\r\n"},  {"9600", "true", "9600 \r\n"},
        {"9600", "TRUE ", "9600 \r\n"}, {"9600", "", "9600 \r\n"},
        {"0", "FALSE", "Local \r\n"},   {"0", "TRUE", "LocalE\r\n"},
        {"00", "TRUE", "00E\r\n"},      {"1152000", "TRUE", "1152000E\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line 5 \"" + c.speedLine + "\", line 21 \"" + c.flagLine + "\"");
        const DropInfo drop = readDrop(dropFile({{5, c.speedLine}, {21, c.flagLine}, {24, "2"}}));
        EXPECT_TRUE(writeSpeedFile(paths, drop, fake, progress));
        EXPECT_EQ(fake.readFile("work/ZAVI2.DAT"), c.content);
    }
}

TEST_F(DropFileTest, SpeedFileIsNamedByTheNodeTextVerbatim) {
    // The longer old content shows that the file is replaced, not appended to or partly
    // overwritten.
    fake.writeFile("work/ZAVI07.DAT", "old line\r\n");
    const DropInfo drop = readDrop(dropFile({{5, "2400"}, {24, "07"}}));
    EXPECT_TRUE(writeSpeedFile(paths, drop, fake, progress));
    EXPECT_EQ(fake.readFile("work/ZAVI07.DAT"), "2400 \r\n");
    EXPECT_FALSE(fake.exists("work/ZAVI7.DAT"));

    // A leading blank, dots and the like stay inside the name.
    for (const std::string node : {" 1", "..", "+,;="}) {
        SCOPED_TRACE("node \"" + node + "\"");
        EXPECT_TRUE(
            writeSpeedFile(paths, readDrop(dropFile({{5, "2400"}, {24, node}})), fake, progress));
        EXPECT_EQ(fake.readFile("work/ZAVI" + node + ".DAT"), "2400 \r\n");
    }
}

TEST_F(DropFileTest, SpeedFileThatCannotBeCreatedOrWrittenIsErrorFour) {
    const DropInfo drop = readDrop(dropFile({{24, "3"}}));

    fake.failCreates = {"ZAVI3.DAT"};
    Status written = writeSpeedFile(paths, drop, fake, progress);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().state, kSpeedFileNotCreated);
    EXPECT_EQ(written.error().path, fake.path("work") + "\\ZAVI3.DAT");

    // Created, but the disk is full before the line is down.
    fake.failCreates.clear();
    fake.diskSpace["ZAVI3.DAT"] = 3;
    written = writeSpeedFile(paths, drop, fake, progress);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().state, kSpeedFileNotCreated);
}

}  // namespace
}  // namespace zavi
