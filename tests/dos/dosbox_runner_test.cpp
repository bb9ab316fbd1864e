// The DOSBox runner itself, with the smallest DOS program: programs start
// their DPMI host from their own directory with nothing resident, from any
// current directory, and their exit codes and screens come back.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/dosbox.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class DosBoxRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    // SMOKE.EXE in C:\PROG, with HDPMI32.EXE beside it unless told otherwise.
    void installSmoke(bool withDpmiHost = true) {
        fs::create_directories(drive_.path() / "PROG");
        fs::create_directories(drive_.path() / "ELSE");
        installCopy(dosBuildDirectory() / "dos-tests" / "SMOKE.EXE",
                    drive_.path() / "PROG/SMOKE.EXE");
        if (withDpmiHost) {
            installCopy(dosBuildDirectory() / "HDPMI32.EXE", drive_.path() / "PROG/HDPMI32.EXE");
        }
    }

    ScratchDirectory drive_{"zavi-dos-"};
};

TEST_F(DosBoxRunnerTest, AProgramStartsItsDpmiHostFromItsOwnDirectoryTwiceInARow) {
    installSmoke();
    const DosBoxOutcome run =
        runInDosBox(drive_.path(),
                    {{.command = "\\PROG\\SMOKE.EXE 7 FIRST"},
                     {.command = "\\PROG\\SMOKE.EXE 200 SECOND", .readScreen = true}},
                    {.currentDirectory = "\\ELSE"});
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.steps[0].exitCode, 7);
    EXPECT_EQ(run.steps[1].exitCode, 200);
    // It ran in the current directory and knew its own path from DOS.
    EXPECT_EQ(readFileBytes(drive_.path() / "ELSE/SMOKE.TXT"), "C:\\PROG\\SMOKE.EXE");
    EXPECT_FALSE(fs::exists(drive_.path() / "RUNNER")) << "the runner's folder is left behind";

    ASSERT_TRUE(run.steps[1].screen);
    const DosScreen& screen = *run.steps[1].screen;
    EXPECT_EQ(screen.rowText(3), "    SECOND" + std::string(70, ' '));
    for (int column = 1; column <= DosScreen::kColumns; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(screen.attribute(column, 3), column >= 5 && column <= 10 ? 0x1E : 0x07);
    }
    EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
    EXPECT_EQ(screen.cursorColumn, 10);
    EXPECT_EQ(screen.cursorRow, 2);
}

TEST_F(DosBoxRunnerTest, EveryExitCodeComesBackAsItWas) {
    installSmoke();
    const std::vector<int> codes = {0, 1, 9, 10, 99, 100, 101, 199, 254, 255};
    std::vector<DosStep> steps;
    for (int code : codes) {
        steps.push_back({.command = "\\PROG\\SMOKE.EXE " + std::to_string(code) + " X"});
    }
    const DosBoxOutcome run = runInDosBox(drive_.path(), steps);
    ASSERT_TRUE(run.finished) << run.log;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(run.steps[i].exitCode, codes[i]);
    }
}

// Nothing is resident in the runner's DOSBox: without HDPMI32.EXE beside it
// (or on PATH) a DJGPP program has no DPMI host and does not start.
TEST_F(DosBoxRunnerTest, WithoutItsDpmiHostBesideItAProgramDoesNotStart) {
    installSmoke(/*withDpmiHost=*/false);
    const DosBoxOutcome run =
        runInDosBox(drive_.path(), {{.command = "\\PROG\\SMOKE.EXE 7 X", .output = "OUT.TXT"}});
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_NE(run.steps[0].exitCode, 7);
    EXPECT_FALSE(fs::exists(drive_.path() / "SMOKE.TXT"));
    EXPECT_NE(readFileBytes(drive_.path() / "OUT.TXT").value_or("").find("no DPMI"),
              std::string::npos);
}

}  // namespace
}  // namespace zavi::testing
