// The real generator as the host runs it, against the host's files on disk:
// a node status file that another process holds locked for a while or for
// too long, and copies on several nodes started at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/board_parts.h"
#include "support/lock_holder.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::LockHolder;

const std::string kPlainVersionLine = "-=\xFE ZAVI v1.01e \xFE=-\r\n";

// The file's bytes; "" when it cannot be read.
std::string readFile(const fs::path& path) {
    return readFileBytes(path).value_or("");
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A bulletin with every row: 4 header lines, one row per node, the closing
// double rule and the version line.
void expectCompleteBulletins(const fs::path& display, const std::string& node, int nodes) {
    for (const char* extension : {".BBS", ".CLR"}) {
        SCOPED_TRACE(std::string("SFNOD") + node + extension);
        const std::string bytes = readFile(display / ("SFNOD" + node + extension));
        EXPECT_EQ(countOf(bytes, "\r\n"), static_cast<std::size_t>(nodes + 6));
        EXPECT_TRUE(bytes.ends_with("v1.01e \xFE=-\r\n"));
    }
    EXPECT_TRUE(readFile(display / ("SFNOD" + node + ".BBS")).ends_with(kPlainVersionLine));
}

// A board whose program directory holds a copy of the built generator, so
// that it finds ZAVI.CFG beside itself. The configuration names the work and
// display directories relative to the host directory.
class HostFilesProcessTest : public ::testing::Test {
  protected:
    Board sampleBoard() const {
        Board board;
        board.workDirectoryText = "../work";
        board.displayDirectoryText = "../display";
        board.users = {person("Anna Lindqvist", "Uppsala"), person("Bob Marsh", "Leeds")};
        board.nodes.resize(3);
        board.nodes[0].userIndex = 0;
        board.nodes[0].speedFile = "14400 \r\n";
        board.nodes[2].userIndex = 1;
        board.nodes[2].activityCode = 'D';
        board.nodes[2].speedFile = "2400 \r\n";
        return board;
    }

    void layOut(const Board& board) {
        layOutBoard(board, root_.path());
        installCopy(builtProgram("zavi"), program());
    }

    fs::path program() const { return root_.path() / "bin" / "zavi"; }
    fs::path host(const std::string& name = "host") const { return root_.path() / name; }
    fs::path work() const { return root_.path() / "work"; }
    fs::path display() const { return root_.path() / "display"; }
    fs::path statusFile() const { return work() / "SFWHOSON.DAT"; }

    ScratchDirectory root_{"zavi-host-files-"};
};

TEST_F(HostFilesProcessTest, StatusFileLockedBrieflyIsWaitedForAndTheBulletinIsWhole) {
    const Board board = sampleBoard();
    layOut(board);
    LockHolder lock(statusFile(), std::chrono::seconds(60));

    const auto start = Clock::now();
    SessionOptions options;
    options.argv = {program().string()};
    options.workingDirectory = host().string();
    TerminalSession session(options);
    // The lock goes away about two seconds after it was taken, but never
    // before the run has met it: however slowly the machine starts the
    // program, the run succeeds only after retrying.
    EXPECT_TRUE(session.waitForText("RETRYING FOR UNLOCK!"));
    std::this_thread::sleep_until(start + std::chrono::seconds(2));
    lock.release();
    ASSERT_EQ(session.waitForExit(), 0) << session.output();
    const auto elapsed = Clock::now() - start;

    // The first attempt met the lock; at least one retry half a second later.
    // The waits are real in the program, so they are measured here, from
    // below only, which no slow machine can break (on the double the clock
    // is virtual: HostRecordsTest).
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_TRUE(session.screen().contains("Done!"));
    EXPECT_FALSE(fs::exists(work() / "ZAVI.ERR"));
    expectCompleteBulletins(display(), "1", 3);
    const std::string plain = readFile(display() / "SFNOD1.BBS");
    EXPECT_NE(plain.find(" Anna Lindqvist"), std::string::npos);
    EXPECT_NE(plain.find(" Bob Marsh"), std::string::npos);
}

TEST_F(HostFilesProcessTest, StatusFileLockedLongerThanTheAttemptsIsErrorFive) {
    const Board board = sampleBoard();
    layOut(board);
    LockHolder lock(statusFile(), std::chrono::seconds(60));  // until the run has ended

    const auto start = Clock::now();
    const ProgramOutcome run =
        runProgram({.argv = {program().string()}, .workingDirectory = host().string()});
    ASSERT_EQ(run.exitCode, 255);
    const auto elapsed = Clock::now() - start;

    // Seven attempts, each failed one followed by half a second's wait (a
    // lower bound of the real waits, as above).
    EXPECT_GE(elapsed, std::chrono::milliseconds(3500));
    const std::string log = readFile(work() / "ZAVI.ERR");
    EXPECT_NE(log.find("ZAVI !FATAL! ERROR occurred on Node1!\r\n"
                       "Error 05 = After 7 retries, could not open the "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SFWHOSON.DAT file.\r\n"), std::string::npos) << log;
    EXPECT_NE(run.output.find("ZAVI !FATAL! ERROR 05."), std::string::npos);
    // The run stopped before the bulletins; its own speed file was written.
    EXPECT_FALSE(fs::exists(display() / "SFNOD1.BBS"));
    EXPECT_FALSE(fs::exists(display() / "SFNOD1.CLR"));
    EXPECT_EQ(readFile(work() / "ZAVI1.DAT"), "9600 \r\n");
}

// Four nodes with callers start the generator at the same moment, each from
// its own host directory, sharing the program, its configuration and the work
// and display directories. Each caller has a different security level, and
// the empty nodes 5 to 8 need levels 10, 20, 30 and 40 to show their texts,
// so every bulletin tells which run wrote it.
TEST_F(HostFilesProcessTest, CopiesOnSeveralNodesEachWriteOnlyTheirOwnFiles) {
    constexpr int kRunningNodes = 4;
    constexpr int kNodes = 8;
    Board board;
    board.workDirectoryText = "../work";
    board.displayDirectoryText = "../display";
    board.nodes.resize(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        BoardNode& node = board.nodes[static_cast<std::size_t>(i)];
        if (i < kRunningNodes) {
            board.users.push_back(person("Caller " + std::to_string(i + 1), "Town"));
            node.userIndex = static_cast<std::int16_t>(i);
            node.speedFile = "300 \r\n";
        } else {
            const int level = 10 * (i - kRunningNodes + 1);
            node.noCallerText = "Members of level " + std::to_string(level);
            node.privateLevel = std::to_string(level);
        }
    }
    for (int n = 1; n <= kRunningNodes; ++n) {
        board.hostDirectory = "host" + std::to_string(n);
        board.dropNodeText = std::to_string(n);
        board.dropSpeed = std::to_string(1200 * n);
        board.dropSecurityLevel = std::to_string(10 * n);
        layOut(board);
    }

    std::vector<std::unique_ptr<BackgroundProgram>> runs;
    for (int n = 1; n <= kRunningNodes; ++n) {
        runs.push_back(std::make_unique<BackgroundProgram>(
            ProgramRun{.argv = {program().string()},
                       .workingDirectory = host("host" + std::to_string(n)).string()}));
    }
    for (int n = 1; n <= kRunningNodes; ++n) {
        const std::optional<ProgramOutcome> outcome =
            runs[static_cast<std::size_t>(n - 1)]->waitForExit(std::chrono::minutes(1));
        ASSERT_TRUE(outcome) << "node " << n << " still runs";
        EXPECT_EQ(outcome->exitCode, 0) << "node " << n;
    }

    std::set<std::string> expectedDisplay;
    std::set<std::string> expectedWork = {"SFWHOSON.DAT", "SFUSERS.DAT"};
    for (int n = 1; n <= kRunningNodes; ++n) {
        const std::string node = std::to_string(n);
        SCOPED_TRACE("node " + node);
        expectedDisplay.insert({"SFNOD" + node + ".BBS", "SFNOD" + node + ".CLR"});
        expectedWork.insert("ZAVI" + node + ".DAT");
        EXPECT_EQ(readFile(work() / ("ZAVI" + node + ".DAT")), std::to_string(1200 * n) + " \r\n");
        expectCompleteBulletins(display(), node, kNodes);
        const std::string plain = readFile(display() / ("SFNOD" + node + ".BBS"));
        for (int level = 10; level <= 40; level += 10) {
            EXPECT_EQ(plain.find("Members of level " + std::to_string(level)) != std::string::npos,
                      level <= 10 * n)
                << "level " << level;
        }
        EXPECT_EQ(countOf(plain, "You do not have access to this node."),
                  static_cast<std::size_t>(kRunningNodes - n));
    }
    EXPECT_EQ(namesIn(display()), expectedDisplay);
    EXPECT_EQ(namesIn(work()), expectedWork);
}

}  // namespace
}  // namespace zavi::testing
