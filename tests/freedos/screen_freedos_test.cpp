// ZAVI.EXE's progress screen on FreeDOS, once, against the Linux zavi's
// terminal screen of the same run, cell by cell (tests/dos/screen_dos_test.cpp
// holds the cases in DOSBox): on a real kernel and BIOS the DOS edition still
// draws what the terminal shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/generator_tables.h"
#include "support/board_parts.h"
#include "support/freedos.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class ScreenFreeDosTest : public ::testing::Test {
  protected:
    // A skip raised in SetUp keeps the test body from running, so a machine that cannot run
    // FreeDOS reports a skipped test, not a failed one.
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(ScreenFreeDosTest, TheProgressScreenShowsWhatTheLinuxTerminalShows) {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome", 99, 1234)};
    board.nodes = {callerNode(0, 'D', "2400 \r\n"), emptyNode("Free for a caller"),
                   callerNode(1, 'T', "14400 \r\n")};
    board = onDriveC(board, "V01", false);
    ScratchDirectory linuxRoot("zavi-linux-");
    ScratchDirectory dosRoot("zavi-dos-");
    // Both roots get the same board, so any difference between the two screens comes from the
    // programs and not from their input.
    for (const fs::path& root : {linuxRoot.path(), dosRoot.path()}) {
        layOutBoard(board, root);
    }
    // The Linux program takes the DOS program's name and place, so both runs start from the same
    // path below their roots.
    installCopy(builtProgram("zavi"), linuxRoot.path() / "V01/ZAVI/ZAVI.EXE");
    // ZAVI.EXE does not start without a DPMI host, so HDPMI32.EXE goes beside it.
    for (const char* program : {"ZAVI.EXE", "HDPMI32.EXE"}) {
        installCopy(dosBuildDirectory() / program, dosRoot.path() / "V01/ZAVI" / program);
    }

    const DosBoxOutcome run = runInFreeDos(
        dosRoot.path(),
        {{.command = "\\V01\\ZAVI\\ZAVI.EXE", .readScreen = true, .directory = "\\V01\\HOST"}});
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.steps[0].exitCode, 0);

    TerminalSession session(
        {.argv = {(linuxRoot.path() / "V01/ZAVI/ZAVI.EXE").string()},
         .workingDirectory = (linuxRoot.path() / "V01/HOST").string(),
         .environment = {"ZAVI_DRIVE_C=" + linuxRoot.path().string(), "ZAVI_BOARD_NAME"}});
    // Waiting for the exit comes before the output is taken, so that the screen compared is the
    // finished one.
    ASSERT_NE(session.waitForExit(std::chrono::seconds(30)), -1) << "the Linux zavi did not end";
    VtScreen terminal;
    // The scratch root is turned into "C:" before the terminal lays the text out: a path of
    // another length would move the cells after it.
    terminal.feed(asOnDos(session.output(), {{linuxRoot.path(), "C:"}}));
    // The screen is optional; this stops the test before the next line dereferences an empty one.
    ASSERT_TRUE(run.steps[0].screen);
    EXPECT_TRUE(sameScreen(*run.steps[0].screen, terminal));
}

}  // namespace
}  // namespace zavi::testing
