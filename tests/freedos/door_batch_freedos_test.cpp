// The door batch file that ZAVI.DOC gives a sysop, as it stands there, run on
// FreeDOS: it tells a good run, a fatal error (exit code 255) and a door
// that did not start for want of a DPMI host (exit code 110, from DJGPP's
// start-up code) apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/freedos.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// The batch file of ZAVI.DOC's door command section: the indented lines
// from "@ECHO OFF" to the first that is not indented, CR LF ended.
std::string docsDoorBatch() {
    const std::string manual =
        readFileBytes(fs::path(ZAVI_SOURCE_DIR) / "packaging/dos/ZAVI.DOC.txt").value_or("");
    const std::size_t section = manual.find("THE DOOR COMMAND");
    std::istringstream lines(manual.substr(section == std::string::npos ? 0 : section));
    std::string batch;
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "    @ECHO OFF") {
            in = true;
        }
        if (in && !line.starts_with("    ")) {
            break;
        }
        if (in) {
            batch += line.substr(4) + "\r\n";
        }
    }
    return batch;
}

class DoorBatchFreeDosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(DoorBatchFreeDosTest, ZaviDocsBatchFileTellsAFailedRunFromOneThatDidNotStart) {
    const std::string batch = docsDoorBatch();
    ASSERT_NE(batch.find("C:\\SF\\ZAVI\\ZAVI.EXE\r\n"), std::string::npos) << batch;
    ScratchDirectory drive("zavi-dos-");
    struct Case {
        const char* name;
        std::string alsoShown;  // the batch's message, or "" for none
    };
    const Case cases[] = {
        {"a good run", ""},
        {"a fatal error: no SFUSERS.DAT", "ZAVI failed: see ZAVI.ERR"},
        {"no DPMI host beside ZAVI.EXE or on the PATH", "ZAVI did not start: no DPMI host"},
    };
    std::vector<DosStep> steps;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The sysop's C:\SF, once for each case.
        const std::string host = "S" + std::to_string(i + 1);
        Board board;
        board.hostDirectory = host;
        board.workDirectory = host + "/WORK";
        board.displayDirectory = host + "/DISPLAY";
        board.programDirectory = host + "/ZAVI";
        board.workDirectoryText = "C:\\" + host + "\\WORK";
        board.displayDirectoryText = "C:\\" + host + "\\DISPLAY";
        board.users = {person("Ann Example", "Springfield")};
        board.nodes = {callerNode(0, 'D'), emptyNode("Free for a caller")};
        layOutBoard(board, drive.path());
        installCopy(dosBuildDirectory() / "ZAVI.EXE", drive.path() / host / "ZAVI/ZAVI.EXE");
        if (i != 2) {
            installCopy(dosBuildDirectory() / "HDPMI32.EXE",
                        drive.path() / host / "ZAVI/HDPMI32.EXE");
        }
        if (i == 1) {
            fs::remove(drive.path() / host / "WORK/SFUSERS.DAT");
        }
        std::string door = batch;
        for (std::size_t at; (at = door.find("C:\\SF\\")) != std::string::npos;) {
            door.replace(at, 6, "C:\\" + host + "\\");
        }
        writeFileBytes(drive.path() / host / "DOOR.BAT", door);
        // A shell of its own, so that what the batch file shows goes to
        // the step's output.
        steps.push_back({.command = "C:\\COMMAND.COM /C DOOR.BAT",
                         .output = "\\" + host + ".OUT",
                         .directory = "\\" + host,
                         .environment = {"PATH="}});
    }
    const DosBoxOutcome run = runInFreeDos(drive.path(), steps);
    ASSERT_TRUE(run.finished) << run.log;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string host = "S" + std::to_string(i + 1);
        const std::string shown = readFileBytes(drive.path() / (host + ".OUT")).value_or("");
        for (const char* message : {"ZAVI failed", "ZAVI did not start"}) {
            EXPECT_EQ(shown.find(message) != std::string::npos,
                      !cases[i].alsoShown.empty() && cases[i].alsoShown.starts_with(message))
                << shown;
        }
        EXPECT_EQ(fs::exists(drive.path() / host / "DISPLAY/SFNOD1.BBS"), i == 0);
    }
    EXPECT_NE(readFileBytes(drive.path() / "S3.OUT").value_or("").find("Load error: no DPMI"),
              std::string::npos);
}

}  // namespace
}  // namespace zavi::testing
