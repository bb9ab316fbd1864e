// The configuration format: the number rule, the fixed part and the node
// pairs, read from bytes in memory (the line reader's rules are
// line_reader_test.cpp's).
#include "common/config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/memory_file.h"

namespace zavi {
namespace {

using testing::MemoryFile;

// A reader of ZAVI.CFG holding `bytes`, as the generator reads it.
LineReader configReader(const std::string& bytes) {
    // The reader takes over the in-memory file, so a test needs to keep only the reader alive.
    return lineReaderFor(std::make_unique<MemoryFile>(bytes), kConfigLines);
}

struct NumberCase {
    const char* text;
    std::int16_t value;
};

TEST(NumberRuleTest, ConvertsLikeTheFileFormatSays) {
    // Leading blanks and tabs are skipped, one sign may follow, and digits count up to the first
    // other character; without digits the result is 0, as in "- 5", where a blank follows the
    // sign. Values too large for 16 bits wrap round: 40000 - 65536 = -25536, and 65536 gives 0.
    const NumberCase cases[] = {
        {"20", 20},       {" 20", 20},       {"20abc", 20},     {"abc", 0},   {"", 0},
        {"-5", -5},       {"+7", 7},         {"40000", -25536}, {"\t 3", 3},  {"- 5", 0},
        {"32767", 32767}, {"32768", -32768}, {"65536", 0},      {"999", 999},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

// Builds the thirteen lines that come before the node pairs: two directories, the node count, the
// flags and nine colours. The last colour, 0;32, differs from the other eight, so a reader that is
// one line off shows up in the test.
std::string fixedPart(const std::string& eol) {
    std::string text;
    for (const char* line : {"c:\\bbs\\work", "c:\\bbs\\disp", "3", "YNS", "1;33", "1;34", "1;37",
                             "1;36", "1;36", "1;36", "1;33", "1;36", "0;32"}) {
        text += std::string(line) + eol;
    }
    return text;
}

TEST(ConfigFileTest, ReadsTheSameValuesWithLfAndCrLf) {
    for (const std::string eol : {"\r\n", "\n"}) {
        LineReader reader = configReader(fixedPart(eol) + "Sysop only" + eol + "200" + eol);
        // The order of the calls matters: readFixedPart leaves the reader at the first pair, and
        // each readNodeTextPair then uses up two lines.
        Configuration config = readFixedPart(reader);
        EXPECT_EQ(config.workDirectory, "c:\\bbs\\work");
        EXPECT_EQ(config.displayDirectory, "c:\\bbs\\disp");
        EXPECT_EQ(config.nodeCountText, "3");
        EXPECT_EQ(config.clearFlag, "Y");
        EXPECT_EQ(config.pauseFlag, "N");
        EXPECT_EQ(config.lastFieldChoice, "S");
        EXPECT_EQ(config.colours[kTitleColour], "1;33");
        EXPECT_EQ(config.colours[kLastFieldColour], "0;32");
        NodeTextPair pair = readNodeTextPair(reader);
        EXPECT_EQ(pair.noCallerText, "Sysop only");
        EXPECT_EQ(pair.privateLevel, 200);
        // Past the last pair: a missing node reads as a blank text and level 0.
        NodeTextPair missing = readNodeTextPair(reader);
        // A request past the end gives a single blank under this line policy, and a blank converts
        // to 0 by the number rule.
        EXPECT_EQ(missing.noCallerText, " ");
        EXPECT_EQ(missing.privateLevel, 0);
    }
}

TEST(ConfigFileTest, ShortFlagsLineLeavesTheMissingFlagsEmpty) {
    std::string text = fixedPart("\r\n");
    // Shortening the line in place keeps the line count, so the colours after it stay in position.
    text.replace(text.find("YNS"), 3, "Y");
    LineReader reader = configReader(text);
    Configuration config = readFixedPart(reader);
    EXPECT_EQ(config.clearFlag, "Y");
    EXPECT_EQ(config.pauseFlag, "");
    EXPECT_EQ(config.lastFieldChoice, "");
}

TEST(ConfigFileTest, ValuesAreCutToTheirLimits) {
    // Five lines here and eight colours from the loop make up the thirteen of the fixed part. The
    // excess of a long line is dropped, not read as the next line; otherwise the pair at the end
    // would be out of step.
    std::string text = "w\r\nd\r\n1234\r\nYNSX\r\n1;33;5\r\n";
    for (int i = 0; i < 8; ++i)
        text += "1;36\r\n";
    text += std::string(45, 'n') + "\r\n123456\r\n";
    LineReader reader = configReader(text);
    Configuration config = readFixedPart(reader);
    EXPECT_EQ(config.nodeCountText, "123");
    EXPECT_EQ(config.flagsLine(), "YNS");
    EXPECT_EQ(config.colours[kTitleColour], "1;33");
    NodeTextPair pair = readNodeTextPair(reader);
    EXPECT_EQ(pair.noCallerText, std::string(40, 'n'));
    // The text is cut to five characters before it is converted. Converting all of 123456 would
    // wrap to -7616.
    EXPECT_EQ(pair.privateLevel, 12345);
}

TEST(SiblingPathTest, ReplacesTheExtensionOrAppendsOne) {
    EXPECT_EQ(siblingPath("C:\\BBS\\ZAVI.EXE", "CFG"), "C:\\BBS\\ZAVI.CFG");
    EXPECT_EQ(siblingPath("C:\\DOORS\\WHO.EXE", "ERR"), "C:\\DOORS\\WHO.ERR");
    EXPECT_EQ(siblingPath("/opt/bbs/zavi", "CFG"), "/opt/bbs/zavi.CFG");
    // A dot in a directory name does not start an extension: the one in "bbs.d" stays, and the new
    // extension is appended to "who".
    EXPECT_EQ(siblingPath("/opt/bbs.d/who", "CFG"), "/opt/bbs.d/who.CFG");
}

TEST(DefaultColoursTest, AreTheColoursOfANewFile) {
    // The last field's default is 1;36, unlike the 0;32 in fixedPart, so the defaults cannot be
    // mistaken for values read from that text.
    ColourSet colours = defaultColours();
    EXPECT_EQ(colours[kTitleColour], "1;33");
    EXPECT_EQ(colours[kRulesColour], "1;34");
    EXPECT_EQ(colours[kColumnTitlesColour], "1;37");
    EXPECT_EQ(colours[kNodeColour], "1;33");
    EXPECT_EQ(colours[kLastFieldColour], "1;36");
}

}  // namespace
}  // namespace zavi
