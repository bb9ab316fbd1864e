// The board name at run time: ZAVI_BOARD_NAME in place of the built-in name,
// in code page 437 and counted in characters, or error 14 when it does not
// fit; in-process on the double, then through the real program.
#include "board/board_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "generator/run.h"
#include "generator/run_context.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// The constructor does the whole run, so a test only reads the results afterwards. An unset
// variable and one set to an empty text are separate cases here: std::nullopt adds no entry to the
// environment, while "" adds an empty one.
struct BoardNameRun {
    explicit BoardNameRun(std::optional<std::string> variable) {
        Board board;
        board.nodes = {BoardNode{}};
        layOutBoard(board, platform.root());
        platform.workingDirectory = platform.path(board.hostDirectory);
        platform.terminal = false;
        if (variable) {
            platform.env[std::string(kBoardNameVariable)] = *variable;
        }
        RunContext run = newRunContext(platform, {});
        exitCode = runGenerator(run, platform);
    }

    // The header line of the plain bulletin, without its CR LF.
    std::string header() const {
        std::optional<std::string> bulletin = platform.readFile("display/SFNOD1.BBS");
        if (!bulletin) {
            return "(no bulletin)";
        }
        std::vector<std::string> lines = linesOf(*bulletin);
        // The lines keep their line ends, so the last two characters are dropped to compare with
        // centredHeader, which has none.
        return lines.empty() ? "" : lines[0].substr(0, lines[0].size() - 2);
    }

    FakePlatform platform;
    // Neither 0 nor 255, the two codes the tests expect, so it can't pass for the result of a run.
    int exitCode = -1;
};

// The header as the bulletin frame centres it: the indent counts characters.
std::string centredHeader(const std::string& cp437Name) {
    // The name must already be in code page 437, where one byte is one character; the UTF-8 form
    // would count its accented letters twice and shift the title. Thirty characters give (54 - 30)
    // / 2 = 12 spaces. The subtraction is unsigned, so a name longer than 54 bytes would wrap
    // round.
    const std::size_t indent = (54 - cp437Name.size()) / 2;
    return "\x0C\x03" + std::string(indent, ' ') + "\xF0 Who is logged on " + cp437Name +
           " now? \xF0";
}

TEST(TakeBoardName, TheVariableReplacesTheBuiltInNameWhenSetAndNotEmpty) {
    struct Case {
        std::optional<std::string> variable;
        std::string shown;
    };
    // Thirty characters is the longest name that fits; the next test takes 31. An empty variable
    // counts as unset and doesn't blank the name.
    const std::vector<Case> cases = {
        {std::nullopt, build::kBoardName},
        {"", build::kBoardName},
        {"Night Owl", "Night Owl"},
        {kHungarianUtf8, kHungarianCp437},
        {std::string(30, 'W'), std::string(30, 'W')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ZAVI_BOARD_NAME " + (c.variable ? "\"" + *c.variable + "\"" : "unset"));
        BoardNameRun run(c.variable);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.header(), centredHeader(c.shown));
    }
}

TEST(TakeBoardName, ANameThatDoesNotFitIsErrorFourteenInTheWorkDirectoryLog) {
    BoardNameRun run(std::string(31, 'W'));
    EXPECT_EQ(run.exitCode, 255);
    // The name is refused before the bulletin or the node's speed file is made, so neither may
    // exist after the run.
    EXPECT_FALSE(run.platform.exists("display/SFNOD1.BBS"));
    EXPECT_FALSE(run.platform.exists("work/ZAVI1.DAT"));
    std::optional<std::string> log = run.platform.readFile("work/ZAVI.ERR");
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("ZAVI !FATAL! ERROR occurred on Node1!\r\n"
                        "Error 14 = ZAVI_BOARD_NAME does not fit the bulletin header."),
              std::string::npos)
        << *log;
    EXPECT_NE(run.platform.stdoutBytes.find("ZAVI !FATAL! ERROR 14."), std::string::npos);
}

// The real program, as a host in a UTF-8 locale starts it.
class BoardNameProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Board board;
        board.nodes = {BoardNode{}};
        // Both directories are relative and in DOS form. The program starts in host/, so "..\work"
        // leads to work/ beside it, where the test looks for the log.
        board.workDirectoryText = "..\\work";
        board.displayDirectoryText = "..\\display";
        layOutBoard(board, root_);
        installCopy(builtProgram("zavi"), root_ / "bin" / "zavi");
    }
    int run(const std::string& variableSetting) {
        // LC_ALL and LC_CTYPE outrank LANG, so they are passed as bare names without a value and
        // LANG alone makes the locale UTF-8.
        return runProgram({.argv = {(root_ / "bin" / "zavi").string()},
                           .workingDirectory = (root_ / "host").string(),
                           .environment = {"LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", variableSetting}})
            .exitCode;
    }

    // Unlike BoardNameRun::header, this keeps the CR LF, which is why the expected texts below add
    // it.
    std::string header() const {
        std::optional<std::string> bulletin = readFileBytes(root_ / "display" / "SFNOD1.BBS");
        return bulletin ? linesOf(*bulletin).at(0) : "(no bulletin)";
    }

    ScratchDirectory scratch_{"zavi-name-"};
    // Refers to the path inside scratch_, so scratch_ must stay declared before it: members are
    // initialised in the order of their declaration.
    const fs::path& root_ = scratch_.path();
};

// The three runs share one board, so the second must replace the bulletin of the first. The last
// name is 31 characters in 62 bytes, one character too many.
TEST_F(BoardNameProcessTest, AUtf8NameIsWrittenInCodePage437AndATooLongOneEndsTheRun) {
    ASSERT_EQ(run("ZAVI_BOARD_NAME"), 0);
    EXPECT_EQ(header(), centredHeader(build::kBoardName) + "\r\n");

    ASSERT_EQ(run("ZAVI_BOARD_NAME=" + kHungarianUtf8), 0);
    EXPECT_EQ(header(), centredHeader(kHungarianCp437) + "\r\n");

    // The beep and the three-second pause of the error report are real here.
    ASSERT_EQ(run("ZAVI_BOARD_NAME=" + repeat("\xC3\xB6", 31)), 255);
    std::optional<std::string> log = readFileBytes(root_ / "work" / "ZAVI.ERR");
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("Error 14 = ZAVI_BOARD_NAME"), std::string::npos) << *log;
}

}  // namespace
}  // namespace zavi::testing
