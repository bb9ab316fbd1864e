// The one line reader under each format's policy, and what it does when a
// read fails: a failure, never the end of the file nor a later line.
#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "support/memory_file.h"

namespace zavi {
namespace {

using testing::MemoryFile;

LineReader readerOf(const std::string& bytes, const LinePolicy& policy) {
    return lineReaderFor(std::make_unique<MemoryFile>(bytes), policy);
}

// The texts of `count` requests.
std::vector<std::string> linesOf(const std::string& bytes, const LinePolicy& policy,
                                 std::size_t count) {
    LineReader reader = readerOf(bytes, policy);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back(readLine(reader).text);
    }
    return lines;
}

// The same bytes under the four policies, each column as many requests as it
// names: the lines, then what requests past the last line give.
TEST(LinePolicyTest, EachFormatReadsTheSameBytesItsOwnWay) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> config, dropFile, loadedConfig, copy;
    };
    const std::string x260(260, 'x');
    const std::vector<Case> cases = {
        {"cr lf, lf alone, a last line without its line end",
         "one\r\ntwo\nthree",
         {"one", "two", "three", " ", " "},
         {"one", "two", "three", "", ""},
         {"one", "two", "three", "", ""},
         {"one", "two", "three", "", ""}},
        {"empty lines",
         "\r\n\nx\n",
         {" ", " ", "x", " "},
         {"", "", "x", ""},
         {"", "", "x", ""},
         {"", "", "x", ""}},
        {"empty file", "", {" ", " "}, {"", ""}, {"", ""}, {"", ""}},
        {"lone cr", "a\rb\r\n", {"ab", " "}, {"ab", ""}, {"a\rb", ""}, {"a\rb", ""}},
        // Under the configuration's rule the byte after a CR is taken untested.
        {"cr cr", "a\r\rb\n", {"a\rb", " "}, {"ab", ""}, {"a\r\rb", ""}, {"a\r\rb", ""}},
        {"cr cr lf", "a\r\r\nb\n", {"a\r", "b"}, {"a", "b"}, {"a\r", "b"}, {"a\r", "b"}},
        {"end-of-file mark",
         "a\r\nb\x1A"
         "c\r\n",
         {"a", "b", " "},
         {"a", "b", ""},
         {"a", "b", ""},
         {"a", "b", ""}},
        {"long line",
         x260 + "\r\nnext\r\n",
         {std::string(49, 'x'), "next", " "},
         {std::string(254, 'x'), "next"},
         {std::string(49, 'x'), "next"},
         {std::string(255, 'x'), "xxxxx", "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(c.bytes, kConfigLines, c.config.size()), c.config);
        EXPECT_EQ(linesOf(c.bytes, kDropFileLines, c.dropFile.size()), c.dropFile);
        EXPECT_EQ(linesOf(c.bytes, kLoadedConfigLines, c.loadedConfig.size()), c.loadedConfig);
        EXPECT_EQ(linesOf(c.bytes, kCopyPieces, c.copy.size()), c.copy);
    }
}

// A file a writer has not finished ends before a line end: the reader
// counts the requests that the file's end answered, whatever the policy.
TEST(LinePolicyTest, RequestsThatTheFilesEndAnsweredAreCounted) {
    struct Case {
        std::string name;
        std::string bytes;
        std::size_t requests;
        int withoutEnd;
    };
    const std::vector<Case> cases = {
        {"every line ended", "a\r\nb\n", 2, 0},
        {"fewer requests than lines", "a\r\nb\r\nc", 2, 0},
        {"the last line cut", "a\r\nb", 2, 1},
        {"a line end cut after its CR", "a\r\nb\r", 2, 1},
        {"a line missing", "a\r\n", 2, 1},
        {"three requests past the end", "a\r\n", 4, 3},
        {"the end-of-file mark after the last line end", "a\r\nb\r\n\x1A", 2, 0},
        {"the end-of-file mark before a line",
         "a\r\n\x1A"
         "b\r\n",
         2, 1},
        {"an empty file read", "", 1, 1},
    };
    for (const LinePolicy& policy :
         {kConfigLines, kDropFileLines, kLoadedConfigLines, kCopyPieces}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LineReader reader = readerOf(c.bytes, policy);
            for (std::size_t i = 0; i < c.requests; ++i) {
                readLine(reader);
            }
            EXPECT_EQ(reader.linesWithoutEnd, c.withoutEnd);
        }
    }
}

TEST(LineReaderTest, MissingFileReadsAsEndedFile) {
    LineReader reader;
    const Line line = readLine(reader);
    EXPECT_EQ(line.status, LineStatus::kEnded);
    EXPECT_EQ(line.text, " ");
    EXPECT_TRUE(reader.ended);
}

TEST(LinePolicyTest, TheEndIsToldApartFromALastLineWithoutItsLineEnd) {
    LineReader reader = readerOf("one\r\ntwo", kCopyPieces);
    EXPECT_EQ(readLine(reader).status, LineStatus::kLine);
    const Line last = readLine(reader);
    EXPECT_EQ(last.status, LineStatus::kLine);
    EXPECT_EQ(last.text, "two");
    EXPECT_EQ(readLine(reader).status, LineStatus::kEnded);
    EXPECT_EQ(readLine(reader).status, LineStatus::kEnded);
}

// Numbered lines, more than one buffer's worth, with a read error at
// byte k: the reader delivers the file's own first lines, then says that a
// read failed, every time it is asked again; it never ends nor skips a line.
TEST(LineReaderErrorTest, AReadErrorAtAnyByteIsAFailureAndNeverAnotherLine) {
    std::string bytes;
    std::vector<std::string> truth;
    for (int i = 1; i <= 450; ++i) {
        truth.push_back("line " + std::to_string(i));
        bytes += truth.back() + "\r\n";
    }
    for (const LinePolicy* policy :
         {&kConfigLines, &kDropFileLines, &kLoadedConfigLines, &kCopyPieces}) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            auto file = std::make_unique<MemoryFile>(bytes);
            file->failReadsOfByte(k, 1);  // once: the reader must not read on
            LineReader reader = lineReaderFor(std::move(file), *policy);
            std::size_t delivered = 0;
            Line line = readLine(reader);
            for (; line.status == LineStatus::kLine; line = readLine(reader)) {
                ASSERT_LT(delivered, truth.size()) << "k " << k;
                ASSERT_EQ(line.text, truth[delivered]) << "k " << k;
                ++delivered;
            }
            ASSERT_EQ(line.status, LineStatus::kReadError) << "k " << k;
            EXPECT_TRUE(reader.failed);
            EXPECT_EQ(readLine(reader).status, LineStatus::kReadError) << "k " << k;
        }
    }
}

TEST(LineReaderErrorTest, AFixedPartWithAnUnreadableByteIsReportedAsFailed) {
    std::string bytes;
    for (const char* line : {"C:\\WORK", "C:\\DISPLAY", "3", "YNS", "1;33", "1;34", "1;37", "1;36",
                             "1;36", "1;36", "1;33", "1;36", "1;36"}) {
        bytes += std::string(line) + "\r\n";
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        auto file = std::make_unique<MemoryFile>(bytes);
        file->failReadsOfByte(k);
        LineReader reader = lineReaderFor(std::move(file), kConfigLines);
        readFixedPart(reader);
        EXPECT_TRUE(reader.failed) << "k " << k;
    }
    LineReader whole = lineReaderFor(std::make_unique<MemoryFile>(bytes), kConfigLines);
    EXPECT_EQ(readFixedPart(whole).displayDirectory, "C:\\DISPLAY");
    EXPECT_FALSE(whole.failed);
}

}  // namespace
}  // namespace zavi
