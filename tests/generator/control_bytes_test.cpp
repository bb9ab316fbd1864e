// Names and cities from the user file and speed texts from the speed files
// reach the bulletins with every control byte as a blank: whatever the callers
// typed, the bulletins hold only the frame's own control bytes and sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/run.h"
#include "generator/run_context.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

struct HostileCase {
    const char* what;
    std::string name, city, speedFile;  // as the host's files hold them
    std::string shownName, shownCity, shownSpeed;
};

const std::vector<HostileCase>& hostileCases() {
    using namespace std::string_literals;
    static const std::vector<HostileCase> cases{
        {"screen clear sequence", "\033[2JEvil", "\033[0m", "\033[2J\r\n", " [2JEvil", " [0m",
         " [2J"},
        {"clear and pause codes",
         "Bob\x0C"
         "Clear",
         "Pa\x10use", "\x0C\x10\r\n", "Bob Clear", "Pa use", "  "},
        {"end of file mark", "Cut\x1AHere", "\x1A",
         "96\x1A"
         "00\r\n",
         "Cut Here", " ", "96"},
        {"lone line feed and carriage return", "Line\nBreak", "Car\rRet", "\x7F\r\n", "Line Break",
         "Car Ret", " "},
        {"header code and delete", "\x03Header", "Del\x7F",
         "\x03"
         "2400\r\n",
         " Header", "Del ", " 2400"},
        {"every other control byte", "\x00\x01\x07\x08\x09\x0B\x0E\x1B\x1F"s, "\x1E\x1D\x1C",
         "\x05\x06\x11\r\n", std::string(9, ' '), "   ", "   "},
        {"code page 437 letters stay", "Caf\x82 \x80\xFF\xE9\xB0", "K\x94ln \xDB", "\x9A\xFF\r\n",
         "Caf\x82 \x80\xFF\xE9\xB0", "K\x94ln \xDB", "\x9A\xFF"},
    };
    return cases;
}

class ControlBytesTest : public ::testing::Test {
  protected:
    // Runs the generator on node 99 of a board whose node n + 1 shows
    // hostile case n; returns the plain and the colour bulletin.
    std::pair<std::string, std::string> runOnHostileBoard() {
        Board board;
        board.hostDirectory = "";
        board.flagsLine = "YYS";
        board.dropNodeText = "99";
        board.colours = ColourSet{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}};
        for (const HostileCase& c : hostileCases()) {
            board.users.push_back(person(c.name, c.city));
            board.nodes.push_back(
                callerNode(static_cast<std::int16_t>(board.users.size() - 1), 'L', c.speedFile));
        }
        board.nodes.push_back(emptyNode("Sysop's own \x1B[5mtext"));
        layOutBoard(board, fake.root());
        RunContext run = newRunContext(fake, {});
        EXPECT_EQ(runGenerator(run, fake), kGoodExitCode);
        return {fake.readFile("display/SFNOD99.BBS").value_or(""),
                fake.readFile("display/SFNOD99.CLR").value_or("")};
    }

    FakePlatform fake;
};

// The bytes with every sequence ESC [ digits-and-semicolons final-letter cut out.
std::string withoutSequences(const std::string& bytes) {
    std::string rest;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\033' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
            if (end != std::string::npos && (bytes[end] == 'm' || bytes[end] == 'C')) {
                at = end;
                continue;
            }
        }
        rest.push_back(bytes[at]);
    }
    return rest;
}

TEST_F(ControlBytesTest, RowsShowHostTextsWithControlBytesAsBlanks) {
    const auto [plain, colour] = runOnHostileBoard();
    const std::vector<std::string> lines = linesOf(plain);
    const std::vector<HostileCase>& cases = hostileCases();
    // Header line, rule, titles, rule, then the rows.
    ASSERT_GE(lines.size(), 4 + cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HostileCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string& row = lines[4 + i];
        EXPECT_EQ(row.substr(1, 21), c.shownName + std::string(21 - c.shownName.size(), ' '));
        EXPECT_EQ(row.substr(23, 20), c.shownCity + std::string(20 - c.shownCity.size(), ' '));
        EXPECT_EQ(row.substr(67, 6), std::string(6 - c.shownSpeed.size(), ' ') + c.shownSpeed);
    }
}

TEST_F(ControlBytesTest, BulletinsHoldOnlyTheFramesControlBytesAndSequences) {
    const auto [plain, colour] = runOnHostileBoard();
    for (const auto& [file, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"plain", plain}, {"colour", colour}}) {
        SCOPED_TRACE(file);
        // The clear code and the header code open the file, the pause code
        // and its line end close it (the board has no second page).
        ASSERT_TRUE(bytes.starts_with("\x0C\x03")) << bytes.substr(0, 8);
        ASSERT_TRUE(bytes.ends_with("=-\r\n\x10\r\n"));
        const std::string inside = bytes.substr(2, bytes.size() - 5);
        for (const char code : {'\x0C', '\x03', '\x10', '\x1A', '\x00', '\x7F'}) {
            EXPECT_EQ(inside.find(code), std::string::npos)
                << "byte " << static_cast<int>(code) << " at " << inside.find(code);
        }
        // Every CR is followed by LF and every LF follows a CR.
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\r') {
                EXPECT_TRUE(at + 1 < bytes.size() && bytes[at + 1] == '\n') << "lone CR at " << at;
            } else if (bytes[at] == '\n') {
                EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << "lone LF at " << at;
            }
        }
    }
    // ESC only where the colour bulletin's own sequences begin: those
    // removed, it is the plain bulletin below the header line (which places
    // its text by a cursor move), and the plain bulletin holds none but in
    // the sysop's own text.
    const std::string sysopText = "Sysop's own \x1B[5mtext";
    const std::size_t sysopInPlain = plain.find(sysopText);
    ASSERT_NE(sysopInPlain, std::string::npos);
    EXPECT_EQ(plain.find('\033'), sysopInPlain + 12);
    EXPECT_EQ(plain.find('\033', sysopInPlain + 13), std::string::npos);
    const std::string colourRest = withoutSequences(colour.substr(colour.find("\r\n")));
    EXPECT_EQ(colourRest, withoutSequences(plain.substr(plain.find("\r\n"))));
    EXPECT_EQ(colourRest.find('\033'), std::string::npos);
}

}  // namespace
}  // namespace zavi::testing
