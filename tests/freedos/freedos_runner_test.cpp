// The FreeDOS runner itself, with the smallest DOS program: the machine
// boots from the disk made of the test's directory, SHARE is loaded (or not)
// as asked, every exit code comes back, what the programs wrote comes back
// into the directory, and a batch that waits at a prompt is ended by the
// time limit and said so, not taken for a finished one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/freedos.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class FreeDosRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        fs::create_directories(drive_.path() / "PROG");
        fs::create_directories(drive_.path() / "ELSE");
        installCopy(dosBuildDirectory() / "dos-tests" / "SMOKE.EXE",
                    drive_.path() / "PROG/SMOKE.EXE");
        installCopy(dosBuildDirectory() / "HDPMI32.EXE", drive_.path() / "PROG/HDPMI32.EXE");
    }

    ScratchDirectory drive_{"zavi-dos-"};
};

TEST_F(FreeDosRunnerTest, EveryExitCodeAndWhatTheProgramsWroteComeBack) {
    writeFileBytes(drive_.path() / "ELSE/GONE.TXT", "removed by DOS\r\n");
    const std::vector<int> codes = {0, 1, 9, 10, 99, 100, 101, 199, 254, 255};
    std::vector<DosStep> steps;
    for (int code : codes) {
        steps.push_back({.command = "\\PROG\\SMOKE.EXE " + std::to_string(code) + " X"});
    }
    steps.push_back({.command = "DEL GONE.TXT"});
    steps.push_back({.command = "\\PROG\\SMOKE.EXE 7 SHOWN", .readScreen = true});
    const DosBoxOutcome run = runInFreeDos(drive_.path(), steps, {.currentDirectory = "\\ELSE"});
    ASSERT_TRUE(run.finished) << run.log;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(run.steps[i].exitCode, codes[i]);
    }
    EXPECT_EQ(readFileBytes(drive_.path() / "ELSE/SMOKE.TXT"), "C:\\PROG\\SMOKE.EXE");
    EXPECT_FALSE(fs::exists(drive_.path() / "ELSE/GONE.TXT"));
    ASSERT_TRUE(run.steps.back().screen);
    EXPECT_EQ(run.steps.back().screen->rowText(3), "    SHOWN" + std::string(71, ' '));
    // Only the test's own files come back: not FreeDOS's, not the runner's.
    for (const char* name :
         {"KERNEL.SYS", "COMMAND.COM", "SHARE.COM", "CONFIG.SYS", "AUTOEXEC.BAT", "RUNNER"}) {
        EXPECT_FALSE(fs::exists(drive_.path() / name)) << name;
    }
}

// SHARE started once more says it is there already; without SHARE there is
// none on the disk at all.
TEST_F(FreeDosRunnerTest, ShareIsLoadedOrNotAsAsked) {
    for (const Share share : {Share::kMended, Share::kStock, Share::kNone}) {
        SCOPED_TRACE(share == Share::kMended  ? "mended"
                     : share == Share::kStock ? "stock"
                                              : "none");
        fs::remove(drive_.path() / "SHARE.OUT");
        const DosBoxOutcome run =
            runInFreeDos(drive_.path(), {{.command = "C:\\SHARE.COM", .output = "\\SHARE.OUT"}},
                         {.share = share});
        ASSERT_TRUE(run.finished) << run.log;
        const std::string said = readFileBytes(drive_.path() / "SHARE.OUT").value_or("");
        EXPECT_EQ(said.find("is already installed") != std::string::npos, share != Share::kNone)
            << said;
    }
}

TEST_F(FreeDosRunnerTest, ABatchThatWaitsForAKeyEndsAtTheTimeLimitUnfinished) {
    const DosBoxOutcome run =
        runInFreeDos(drive_.path(), {{.command = "PAUSE"}, {.command = "\\PROG\\SMOKE.EXE 7 X"}},
                     {.timeoutSeconds = 5});
    EXPECT_FALSE(run.finished);
    EXPECT_NE(run.log.find("time limit"), std::string::npos) << run.log;
    EXPECT_FALSE(run.steps[1].exitCode);
    EXPECT_TRUE(fs::exists(drive_.path() / "RUNNER/RUN.BAT")) << "left to be looked at";
}

}  // namespace
}  // namespace zavi::testing
