// Read errors in every file the generator reads, one read at a time: a
// failed read is never taken for the end of a file. Node n shows its own row
// or that row with the failed part empty, never another node's or caller's
// data; a configuration or drop file that cannot be read ends the run with
// the error that names it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "generator/run.h"
#include "generator/run_context.h"
#include "platform/byte_source.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

constexpr int kNodes = 6;
constexpr std::size_t kHeaderLines = 4;

// Six nodes, callers on nodes 1, 2, 4 and 6, node 5 open only from level 50
// (the caller on node 1 has 10). ZAVI.CFG is padded with blanks, which the
// reader skips as the rest of an overlong line, so that each node's pair
// starts a block of its own and is read while that node's row is written.
Board readErrorBoard() {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome"),
                   person("Cy Third", "Oslo"), person("Di Fourth", "Lima")};
    board.nodes = {callerNode(0, 'D', "9600 \r\n"), callerNode(1, 'T', "14400E\r\n"),
                   emptyNode("Free line"),          callerNode(2, 'R', "2400 \r\n"),
                   emptyNode("Sysop only", "50"),   callerNode(3, 'F', "Local \r\n")};
    return board;
}

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> rows;  // the plain bulletin's node rows that exist
    std::string log;                // ZAVI.ERR beside the program, then in the work directory
    std::string console;
};

Outcome runBoard(const Board& board, std::size_t failingOperation = 0,
                 std::vector<FileOperation>* operations = nullptr,
                 const std::map<std::string, ReadPlan>& readPlans = {}) {
    FakePlatform platform;
    platform.terminal = false;
    platform.readPlans = readPlans;
    Board padded = board;
    padPairsToBlocks(padded, platform.root(), kByteSourceBufferSize);
    layOutBoard(padded, platform.root());
    platform.workingDirectory = platform.path(board.hostDirectory);
    platform.failingOperation = failingOperation;
    RunContext run = newRunContext(platform, {});
    Outcome outcome;
    outcome.exitCode = runGenerator(run, platform);
    const std::vector<std::string> lines =
        linesOf(platform.readFile("display/SFNOD1.BBS").value_or(""));
    for (std::size_t i = kHeaderLines; i < lines.size() && i < kHeaderLines + kNodes; ++i) {
        outcome.rows.push_back(lines[i]);
    }
    outcome.log = platform.readFile("bin/ZAVI.ERR").value_or("") +
                  platform.readFile("work/ZAVI.ERR").value_or("");
    outcome.console = platform.stdoutBytes;
    if (operations) {
        *operations = platform.fileOperations;
    }
    return outcome;
}

// The rows of a board changed by `change`, the form a row takes when that
// part of it could not be read.
std::vector<std::string> rowsWith(const std::function<void(Board&)>& change) {
    Board board = readErrorBoard();
    change(board);
    return runBoard(board).rows;
}

TEST(ReadErrorTest, EveryReadOfEveryFileFailingOnceShowsNoOtherNodesOrCallersData) {
    std::vector<FileOperation> operations;
    const Outcome good = runBoard(readErrorBoard(), 0, &operations);
    ASSERT_EQ(good.exitCode, 0);
    ASSERT_EQ(good.rows.size(), static_cast<std::size_t>(kNodes));

    // Each node's row without its caller, with an empty user record, and with
    // an empty speed.
    const std::vector<std::string> noCaller = rowsWith([](Board& board) {
        for (BoardNode& node : board.nodes) {
            if (node.userIndex >= 0) {
                node = emptyNode(node.noCallerText, node.privateLevel);
            }
        }
    });
    const std::vector<std::string> emptyUser = rowsWith([](Board& board) {
        for (BoardUser& user : board.users) {
            user = person("", "", 0, 0);
        }
    });
    const std::vector<std::string> emptySpeed = rowsWith([](Board& board) {
        for (BoardNode& node : board.nodes) {
            if (node.speedFile) {
                node.speedFile = "";
            }
        }
        board.dropSpeed = "";  // the run writes its own node's speed file
    });

    std::map<std::string, int> readsSwept;
    for (std::size_t k = 1; k <= operations.size(); ++k) {
        if (operations[k - 1].kind != FileOperationKind::kRead) {
            continue;
        }
        const std::string file = fileName(operations[k - 1].path);
        SCOPED_TRACE("operation " + std::to_string(k) + ": " + describe(operations[k - 1]));
        ++readsSwept[file];
        const Outcome failed = runBoard(readErrorBoard(), k);

        if (file == "ZAVI.CFG" || file == "SFDOORS.DAT") {
            EXPECT_EQ(failed.exitCode, 255);
            const std::string error = file == "ZAVI.CFG" ? "Error 12 = Could not read "
                                                         : "Error 13 = Could not read SFDOORS.DAT.";
            EXPECT_NE(failed.log.find(error), std::string::npos) << failed.log;
            // What was written before the failure is the nodes' own; the row
            // being written stops where the failed read was.
            for (std::size_t node = 0; node < failed.rows.size(); ++node) {
                if (node + 1 < failed.rows.size()) {
                    EXPECT_EQ(failed.rows[node], good.rows[node]) << "node " << node + 1;
                } else {
                    EXPECT_TRUE(good.rows[node].starts_with(failed.rows[node]))
                        << "node " << node + 1 << ": " << failed.rows[node];
                }
            }
            continue;
        }
        ASSERT_EQ(failed.exitCode, 0) << failed.console;
        ASSERT_EQ(failed.rows.size(), static_cast<std::size_t>(kNodes));
        if (file == "SFWHOSON.DAT") {
            // The status file is read ahead of the record; after a failed
            // read the record is read again alone, and a read that fails
            // once costs no row.
            EXPECT_EQ(failed.rows, good.rows);
            continue;
        }
        int degraded = 0;
        for (std::size_t node = 0; node < failed.rows.size(); ++node) {
            SCOPED_TRACE("node " + std::to_string(node + 1));
            if (failed.rows[node] == good.rows[node]) {
                continue;
            }
            ++degraded;
            if (file == "SFUSERS.DAT") {
                EXPECT_EQ(failed.rows[node], emptyUser[node]);
            } else {
                EXPECT_EQ(failed.rows[node], emptySpeed[node]);
                EXPECT_EQ(file, "ZAVI" + std::to_string(node + 1) + ".DAT");
                EXPECT_NE(failed.console.find("Cannot read "), std::string::npos);
            }
        }
        EXPECT_EQ(degraded, 1);  // that caller's row alone
    }
    // A node status record that cannot be read at all, node by node: that
    // node's row has no caller, and every other row is its own.
    for (int node = 0; node < kNodes; ++node) {
        SCOPED_TRACE("the status record of node " + std::to_string(node + 1) + " unreadable");
        const Outcome failed = runBoard(
            readErrorBoard(), 0, nullptr,
            {{"SFWHOSON.DAT",
              ReadPlan{.failingByte = static_cast<std::uint64_t>(6 * node), .failures = -1}}});
        ASSERT_EQ(failed.exitCode, 0) << failed.console;
        ASSERT_EQ(failed.rows.size(), static_cast<std::size_t>(kNodes));
        for (int other = 0; other < kNodes; ++other) {
            const auto at = static_cast<std::size_t>(other);
            EXPECT_EQ(failed.rows[at], other == node ? noCaller[at] : good.rows[at])
                << "node " << other + 1;
        }
    }
    // Every file was swept: the configuration once per block, one read of the
    // user file per caller, one read of each speed file.
    EXPECT_EQ(readsSwept["ZAVI.CFG"], 1 + kNodes);
    EXPECT_EQ(readsSwept["SFDOORS.DAT"], 1);
    EXPECT_EQ(readsSwept["SFWHOSON.DAT"], 1);
    EXPECT_EQ(readsSwept["SFUSERS.DAT"], 4);
    for (const char* speedFile : {"ZAVI1.DAT", "ZAVI2.DAT", "ZAVI4.DAT", "ZAVI6.DAT"}) {
        EXPECT_EQ(readsSwept[speedFile], 1) << speedFile;
    }
}

}  // namespace
}  // namespace zavi::testing
