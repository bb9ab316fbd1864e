// The fatal error report of the real zavi program, run in a pseudo-terminal:
// the beep and the three-second wait are real here, so these few runs take a
// few seconds each.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "support/error_log.h"
#include "support/scratch_directory.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// A board below a fresh short temporary directory, with a copy of the built
// program as bin/ZAVI.EXE, so that its log beside the program lands there.
class ErrorProcessTest : public ::testing::Test {
  protected:
    // Makes only the program's own directory and the one it is started from. No ZAVI.CFG is
    // written here: the first test needs it to be missing, and the others lay out a board before
    // they call run().
    void SetUp() override {
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "host");
        installCopy(builtProgram("zavi"), program());
        // Replaces whatever mode the copy came with, so that the owner can execute it.
        fs::permissions(program(), fs::perms::owner_all);
    }
    fs::path program() const { return root_ / "bin" / "ZAVI.EXE"; }

    // Runs the program from the host directory; its exit code.
    int run(std::vector<std::string> arguments) {
        // The program path goes in as argv[0] and the test's arguments follow it; run({})
        // therefore starts the program with no arguments at all.
        SessionOptions options;
        options.argv = {program().string()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = (root_ / "host").string();
        TerminalSession session(options);
        // Thirty seconds is a limit for a run that hangs, far above the 4.2 seconds of the beep
        // and the wait.
        int code = session.waitForExit(std::chrono::seconds(30));
        // Taken after the exit, so that the text includes the last lines the program wrote. Each
        // run replaces the text of the one before.
        screen_ = session.screen().screenText();
        return code;
    }

    // Must stay declared before root_: members are initialised in this order, and root_ is a
    // reference to the path that scratch_ holds.
    ScratchDirectory scratch_{"zavi-err-"};
    const fs::path& root_ = scratch_.path();
    std::string screen_;
};

// The argument is deliberate. With a configuration present it would be error 03, as in the next
// test, so 01 here shows that the missing file is reported first.
TEST_F(ErrorProcessTest, WithoutConfigurationError01IsLoggedBesideTheProgram) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"an-argument"}), 255);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The beep (400 + 800 ms) and the three-second wait are real: measured
    // from below only, which no slow machine can break.
    EXPECT_GE(elapsed, std::chrono::milliseconds(4200));

    std::optional<std::string> log = readFileBytes(root_ / "bin" / "ZAVI.ERR");
    // Ends the test when there is no log, because the next line dereferences it.
    ASSERT_TRUE(log);
    const std::optional<std::vector<LogEntry>> parsed = logEntries(*log);
    ASSERT_TRUE(parsed) << *log;
    const std::vector<LogEntry>& entries = *parsed;
    ASSERT_EQ(entries.size(), 1u);
    const std::string programPath = program().string();
    EXPECT_EQ(entries[0].headerEnd, kUnknownNodeHeader);
    // Cutting the last three characters turns "bin/ZAVI.EXE" into "bin/ZAVI.", to which "CFG" is
    // added. The whole text is compared, CR LF line ends included.
    EXPECT_EQ(entries[0].text,
              "Error 01 = Could not open " + programPath.substr(0, programPath.size() - 3) +
                  "CFG.  Please make sure that\r\n"
                  "           ZAVI.CFG is located in the same directory as ZAVI.EXE.\r\n"
                  "           ZAVI.EXE being run from: " +
                  programPath +
                  ".\r\n"
                  "           If you have not created ZAVI.CFG, please refer to zavi(1) for\r\n"
                  "           information on how to create and set up this file.\r\n");

    EXPECT_NE(screen_.find("ZAVI ERROR PROCESSING!"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("ZAVI.ERR written to ZAVI.EXE directory because ZAVI.CFG cannot be "
                           "accessed!"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("ZAVI !FATAL! ERROR 01."), std::string::npos) << screen_;
}

TEST_F(ErrorProcessTest, AnArgumentIsError03LoggedInTheWorkDirectoryNamingTheNode) {
    // The drop file names node 1, which the log header must repeat as "Node1!".
    Board board;
    board.nodes.resize(2);
    board.dropNodeText = "1";
    layOutBoard(board, root_);

    // The configuration and the node are known by the time the argument is refused, so the entry
    // goes to the work directory and none appears beside the program.
    EXPECT_EQ(run({"/N"}), 255);

    EXPECT_FALSE(fs::exists(root_ / "bin" / "ZAVI.ERR"));
    std::optional<std::string> log = readFileBytes(root_ / "work" / "ZAVI.ERR");
    ASSERT_TRUE(log);
    const std::optional<std::vector<LogEntry>> parsed = logEntries(*log);
    ASSERT_TRUE(parsed) << *log;
    const std::vector<LogEntry>& entries = *parsed;
    ASSERT_EQ(entries.size(), 1u);
    // The header is compared from behind its time stamp, which varies with the real clock. The
    // space after \xFE also ends the hex escape.
    EXPECT_EQ(entries[0].headerEnd, " \xFE ZAVI !FATAL! ERROR occurred on Node1!");
    EXPECT_EQ(entries[0].text,
              "Error 03 = Arguments passed on command line.  ZAVI v1.01e uses the ZAVI.CFG\r\n"
              "           file.  ZAVI.CFG must reside in the same directory as ZAVI.EXE.\r\n"
              "           Please refer to zavi(1) for further information.\r\n");
    EXPECT_NE(screen_.find("ZAVI !FATAL! ERROR 03."), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("Please review " + (root_ / "work" / "ZAVI.ERR").string() +
                           " to determine the error."),
              std::string::npos)
        << screen_;
}

TEST_F(ErrorProcessTest, MissingWorkDirectoryLogsError09AndThen04BesideTheProgram) {
    Board board;
    board.nodes.resize(2);
    // Must be set before layOutBoard() writes the board. The directory is never made, so the log
    // cannot be opened there, and the check further down makes sure that the program does not
    // create it either.
    board.workDirectoryText = (root_ / "nowork").string();
    layOutBoard(board, root_);

    EXPECT_EQ(run({}), 255);

    std::optional<std::string> log = readFileBytes(root_ / "bin" / "ZAVI.ERR");
    ASSERT_TRUE(log);
    const std::optional<std::vector<LogEntry>> parsed = logEntries(*log);
    ASSERT_TRUE(parsed) << *log;
    const std::vector<LogEntry>& entries = *parsed;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].headerEnd, " \xFE ZAVI !FATAL! ERROR occurred on Node1!");
    // rfind() with position 0 can match only at the start, so a result of 0 means that the text
    // begins with this prefix.
    EXPECT_EQ(
        entries[0].text.rfind("Error 09 = Could not open " +
                                  (root_ / "nowork" / "ZAVI.ERR").string() + " error file.\r\n",
                              0),
        0u)
        << entries[0].text;
    EXPECT_EQ(entries[1].headerEnd, entries[0].headerEnd);
    EXPECT_EQ(entries[1].text.rfind("Error 04 = Could not create ", 0), 0u) << entries[1].text;
    EXPECT_FALSE(fs::exists(root_ / "nowork"));

    std::size_t first = screen_.find("ZAVI !FATAL! ERROR 09.");
    std::size_t second = screen_.find("ZAVI !FATAL! ERROR 04.");
    EXPECT_NE(first, std::string::npos) << screen_;
    // Needed besides the comparison below: npos is the largest value, so a missing second line
    // would still pass as "later" than the first.
    EXPECT_NE(second, std::string::npos) << screen_;
    EXPECT_LT(first, second) << screen_;
}

}  // namespace
}  // namespace zavi::testing
