// Whole bulletins compared byte for byte with files in tests/golden.
//
// A golden file is the bulletin in readable form: UTF-8 for the code page 437
// characters, a line end for each CR LF, and every other control byte (and
// "<" itself) as <XX> in hexadecimal, so "<0C><03>" opens a bulletin with the
// clear code. The two forms map one to one, so comparing the decoded golden
// bytes with the file is a byte-for-byte comparison.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "generator/run.h"
#include "generator/run_context.h"
#include "platform/cp437.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/program_run.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

std::string readable(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (bytes.substr(i, 2) == "\r\n") {
            text += '\n';
            ++i;
        } else if (byte < 0x20 || byte == 0x7F || byte == '<') {
            static const char kHex[] = "0123456789ABCDEF";
            text += std::string("<") + kHex[byte >> 4] + kHex[byte & 0xF] + ">";
        } else {
            text += cp437ToUtf8(bytes.substr(i, 1));
        }
    }
    return text;
}

std::string bytesOf(std::string_view text) {
    std::string bytes;
    std::string run;  // UTF-8 text waiting to be converted
    auto flush = [&] {
        bytes += utf8ToCp437(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            flush();
            bytes += "\r\n";
        } else if (text[i] == '<' && i + 3 < text.size() && text[i + 3] == '>') {
            flush();
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 3;
        } else {
            run += text[i];
        }
    }
    flush();
    return bytes;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string goldenText(const std::string& name) {
    const std::string path = std::string(ZAVI_SOURCE_DIR) + "/tests/golden/" + name;
    const std::optional<std::string> text = readFileBytes(path);
    EXPECT_TRUE(text) << "cannot read golden file " << path;
    return text.value_or("");
}

// Compares a bulletin with its golden file; on a difference, shows the lines
// that differ in readable form.
void expectGolden(const std::optional<std::string>& bulletin, const std::string& goldenName) {
    ASSERT_TRUE(bulletin.has_value()) << "no bulletin for " << goldenName;
    const std::string golden = goldenText(goldenName);
    if (*bulletin == bytesOf(golden)) {
        return;
    }
    const std::vector<std::string> expected = splitLines(golden);
    const std::vector<std::string> actual = splitLines(readable(*bulletin));
    std::ostringstream report;
    report << "bulletin differs from tests/golden/" << goldenName << ":\n";
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(no line)";
        const std::string got = i < actual.size() ? actual[i] : "(no line)";
        if (want != got) {
            report << "line " << i + 1 << "\n  expected: " << want << "\n  actual:   " << got
                   << "\n";
        }
    }
    ADD_FAILURE() << report.str();
}

// 15-character board name, flags YNS, 19 nodes: every activity code, both
// letter cases, 0x00 and unknown bytes, cut names and cities, speeds of every
// kind and a missing speed file, and empty nodes at, above and below the
// caller's level (10).
Board activitiesBoard() {
    Board board;
    board.flagsLine = "YNS";
    board.dropSpeed = "14400";
    board.dropTrueFlag = "TRUE";
    board.users = {
        person("Alice Smith", "Boston MA", 100, 12),
        person("Bartholomew Fitzgerald-Jones X", "Springfield Massachusetts", 45, 300),
        person("Carol", "", 0, 0),
        person("Dave Jones", "Austin TX", 255, 41),
        person("Eve", "Paris", 5, 2),
        person("Frank Miller", "Berlin", 20, 9),
    };
    board.nodes = {
        callerNode(0, 'L', std::nullopt),  // the own node: this run writes its speed
        callerNode(1, 'D', "2400 \r\n"),   callerNode(2, 'F', "Local \r\n"),
        callerNode(3, 'T', "LocalE\r\n"),  callerNode(4, 'R', "28800 \r\n"),
        callerNode(5, 'N', "9600E\r\n"),   callerNode(0, 'C', "1200 \r\n"),
        callerNode(3, 'U', "19200 \r\n"),  callerNode(4, 'Q', "57600 \r\n"),
        callerNode(5, 'W', "33600E\r\n"),  callerNode(1, 'l', "14400 \r\n"),
        callerNode(2, 't', "2400E\r\n"),   callerNode(3, 0x00, "38400 \r\n"),
        callerNode(4, 'A', "9600 \r\n"),   callerNode(5, '?', std::nullopt),
        emptyNode("Open for calls", "10"), emptyNode("Sysop only", "11"),
        emptyNode("Members welcome", "9"), emptyNode("", ""),
    };
    board.users[1].nameLength = 30;
    board.users[1].cityLength = 25;
    return board;
}

// Empty board name, flags yns, 20 nodes (one page pause), configuration with
// LF line ends, a local caller with no calls yet.
Board twentyBoard() {
    Board board;
    board.flagsLine = "yns";
    board.configLineEnd = "\n";
    board.dropSpeed = "0";
    board.dropTrueFlag = "TRUE";
    board.users = {person("Grace Hopper", "Arlington VA", 300, 0),
                   person("Alan Turing", "Wilmslow", 20, 7)};
    board.nodes = {callerNode(0, 'D', std::nullopt), callerNode(1, 'T', "Local \r\n")};
    for (int node = 3; node <= 20; ++node) {
        board.nodes.push_back(emptyNode("Free line", "0"));
    }
    return board;
}

// 30-character board name, flags Y, 44 nodes (two page pauses, each followed
// by a caller row), and only 40 node pairs in the configuration.
Board fortyFourBoard() {
    Board board;
    board.flagsLine = "Y";
    board.users = {person("Pat Caller", "Here", 10, 3)};
    for (int node = 1; node <= 44; ++node) {
        board.nodes.push_back(node == 20 || node == 44 ? callerNode(0, 'R', "2400 \r\n")
                                                       : emptyNode("Free", "0"));
    }
    board.nodePairsWritten = 40;
    return board;
}

struct GoldenCase {
    std::string name;
    std::string boardName;
    Board (*board)();
};

void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, BulletinsMatchByteForByte) {
    const GoldenCase& c = GetParam();
    FakePlatform fake;
    Board board = c.board();
    board.hostDirectory = "";  // the double's current directory
    layOutBoard(board, fake.root());

    RunContext run = newRunContext(fake, {});
    run.boardName = c.boardName;
    ASSERT_EQ(runGenerator(run, fake), kGoodExitCode) << fake.readFile("bin/ZAVI.ERR").value_or("");
    expectGolden(fake.readFile("display/SFNOD1.BBS"), c.name + ".bbs.txt");
    expectGolden(fake.readFile("display/SFNOD1.CLR"), c.name + ".clr.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Boards, GoldenTest,
    ::testing::Values(GoldenCase{"activities", "Golden Test BBS", activitiesBoard},
                      GoldenCase{"twenty", "", twentyBoard},
                      GoldenCase{"fortyfour", "Exactly thirty characters long", fortyFourBoard}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST(GoldenRun, MissingSpeedFileIsReportedOnStandardOutput) {
    FakePlatform fake;
    fake.terminal = false;
    Board board = activitiesBoard();
    board.hostDirectory = "";
    layOutBoard(board, fake.root());
    RunContext run = newRunContext(fake, {});
    ASSERT_EQ(runGenerator(run, fake), kGoodExitCode);
    EXPECT_EQ(fake.stdoutBytes, "\n\n\nCannot open " + fake.path("work/ZAVI15.DAT") +
                                    " file.\nError Handled.  Continuing on!\n");
}

// The installed program, started by the host in its own directory, with the
// board name it was built with.
TEST(GoldenRun, InstalledProgramWritesTheBulletins) {
    if (std::string_view(build::kBoardName) != "this BBS") {
        GTEST_SKIP() << "the golden file holds the default board name \"this BBS\", this build "
                     << "has \"" << build::kBoardName << "\"";
    }
    FakePlatform place;  // only for its temporary directory
    Board board;
    board.flagsLine = "NYT";
    board.dropSpeed = "0";
    board.dropTrueFlag = "TRUE";
    board.users = {person("Sam Sysop", "Console", 255, 1)};
    board.nodes = {callerNode(0, 'W', std::nullopt), emptyNode("Sysop node", "100"),
                   emptyNode("Call again later", "0")};
    layOutBoard(board, place.root());
    const std::filesystem::path program = place.root() / "bin" / "ZAVI.EXE";
    installCopy(builtProgram("zavi"), program);

    const ProgramOutcome run = runProgram(
        {.argv = {program.string()}, .workingDirectory = (place.root() / "host").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    expectGolden(place.readFile("display/SFNOD1.BBS"), "installed.bbs.txt");
    expectGolden(place.readFile("display/SFNOD1.CLR"), "installed.clr.txt");
    EXPECT_EQ(place.readFile("work/ZAVI1.DAT"), "LocalE\r\n");
}

}  // namespace
}  // namespace zavi::testing
