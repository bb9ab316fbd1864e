// The double's counted fault on a whole run: the file operations of a good
// run are logged and numbered, and operation k can fail as an error or end
// the process there, in a child, so that what the files hold afterwards is
// what a killed run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/run.h"
#include "generator/run_context.h"
#include "support/board_parts.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

Board relativeBoard() {
    Board board = twoNodeBoard();
    board.workDirectoryText = "..\\work";
    board.displayDirectoryText = "..\\display";
    return board;
}

int runOn(FakePlatform& platform) {
    layOutBoard(relativeBoard(), platform.root());
    platform.terminal = false;
    platform.workingDirectory = platform.path("host");
    RunContext run = newRunContext(platform, {});
    return runGenerator(run, platform);
}

// The number (from 1) of the first logged operation of `kind` on a file named `name`.
std::size_t operationNumber(const std::vector<FileOperation>& operations, FileOperationKind kind,
                            const std::string& name) {
    const auto found = std::find_if(operations.begin(), operations.end(), [&](const auto& op) {
        return op.kind == kind && op.path.ends_with("/" + name);
    });
    EXPECT_NE(found, operations.end()) << name;
    return static_cast<std::size_t>(found - operations.begin()) + 1;
}

std::vector<FileOperation> goodRunOperations() {
    FakePlatform good;
    EXPECT_EQ(runOn(good), 0);
    return good.fileOperations;
}

TEST(FaultInjectionTest, OperationKFailsAsAnErrorOfThatOperation) {
    const std::vector<FileOperation> operations = goodRunOperations();
    const std::size_t k = operationNumber(operations, FileOperationKind::kWrite, "SFNOD1.BBS");
    EXPECT_EQ(describe(operations[k - 1]), "write ../display/SFNOD1.BBS");

    FakePlatform platform;
    platform.failingOperation = k;
    EXPECT_EQ(runOn(platform), 255);
    // The run goes on as before up to operation k, then down the error road.
    // (Each double has a root of its own: the paths are compared below it.)
    auto sameOperation = [](const FileOperation& a, const FileOperation& b) {
        auto name = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
        return a.kind == b.kind && name(a.path) == name(b.path);
    };
    ASSERT_GE(platform.fileOperations.size(), k);

    EXPECT_TRUE(std::equal(operations.begin(), operations.begin() + static_cast<long>(k),
                           platform.fileOperations.begin(), sameOperation));
    const std::string log = platform.readFile("work/ZAVI.ERR").value_or("");
    EXPECT_NE(log.find("Error 11 = Could not write the ../display/SFNOD1.BBS display."),
              std::string::npos)
        << log;
}

TEST(FaultInjectionTest, OperationKEndingTheProcessLosesWhatWasBuffered) {
    const std::vector<FileOperation> operations = goodRunOperations();
    const std::size_t k = operationNumber(operations, FileOperationKind::kClose, "SFNOD1.BBS");

    FakePlatform platform;
    platform.failingOperation = k;
    platform.faultEffect = FaultEffect::kExit;
    const ChildOutcome outcome = runInChild([&] { return runOn(platform); });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, kKilledExitCode);
    // Both bulletins were created, and everything written to them was still
    // in the process's buffers; the own speed file was closed before.
    EXPECT_EQ(platform.readFile("display/SFNOD1.BBS"), "");
    EXPECT_EQ(platform.readFile("display/SFNOD1.CLR"), "");
    EXPECT_EQ(platform.readFile("work/ZAVI1.DAT"), "9600 \r\n");
    EXPECT_FALSE(platform.exists("work/ZAVI.ERR"));
}

}  // namespace
}  // namespace zavi::testing
