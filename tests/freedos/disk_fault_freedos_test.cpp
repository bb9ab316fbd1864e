// Disk faults on a real DOS kernel, which DOSBox's drives never have: a disk
// that fails the reads of a file's sectors (QEMU's blkdebug driver, beneath
// FreeDOS) and a write-protected floppy disk. DOS calls its critical-error
// handler for each; the programs' own answers "fail", so the call returns
// its error and the program reports it as its own error state: ZAVI.EXE's
// errors 12 and 13, ZAVI.EXE's error 07 and ZAVICFG.EXE's "Cannot open" for
// a disk it cannot write. Nothing asks "Abort, Retry, Fail?" (the batch
// would wait there until its time ran out), and nothing already on a disk
// is lost. (Error 11, the full disk, is in the DOSBox tests' table, which
// runs on FreeDOS too.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/generator_tables.h"
#include "support/board_parts.h"
#include "support/freedos.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class DiskFaultFreeDosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    // A board in `folder` of drive C:, with ZAVI.EXE and its DPMI host.
    void layOut(const std::string& folder, bool displayOnFloppy = false) {
        Board board;
        board.users = {person("Ann Example", "Springfield")};
        board.nodes = {callerNode(0, 'D', "2400 \r\n"), emptyNode("Free for a caller")};
        layOutBoard(onDriveC(board, folder, displayOnFloppy), drive_.path());
        for (const char* program : {"ZAVI.EXE", "HDPMI32.EXE"}) {
            installCopy(dosBuildDirectory() / program, drive_.path() / folder / "ZAVI" / program);
        }
    }

    DosStep door(const std::string& folder) const {
        return {.command = "\\" + folder + "\\ZAVI\\ZAVI.EXE",
                .output = "\\" + folder + ".OUT",
                .directory = "\\" + folder + "\\HOST"};
    }

    std::string file(const std::string& path) const {
        return readFileBytes(drive_.path() / path).value_or("(missing)");
    }

    ScratchDirectory drive_{"zavi-dos-"};
};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The error log and the console name the error and its file, and the run
// ends as a fatal error does.
void expectFatalError(const std::string& console, const std::string& log, int state,
                      const std::string& logLine) {
    const std::string number = (state < 10 ? "0" : "") + std::to_string(state);
    EXPECT_NE(console.find("ZAVI !FATAL! ERROR " + number + "."), std::string::npos) << console;
    EXPECT_NE(log.find(logLine), std::string::npos) << "the log lacks " << quoted(logLine) << ":\n"
                                                    << log;
    EXPECT_EQ(console.find("Abort"), std::string::npos) << console;
}

TEST_F(DiskFaultFreeDosTest, ReadsTheDiskFailsAreErrors12And13) {
    layOut("B01");
    layOut("B02");
    const DosBoxOutcome run =
        runInFreeDos(drive_.path(), {door("B01"), door("B02")},
                     {.unreadableFiles = {"\\B01\\ZAVI\\ZAVI.CFG", "\\B02\\HOST\\SFDOORS.DAT"}});
    ASSERT_TRUE(run.finished) << run.log;

    EXPECT_EQ(run.steps[0].exitCode, 255);
    // Before ZAVI.CFG is read the work directory is not known: the log is
    // the one beside the program.
    expectFatalError(file("B01.OUT"), file("B01/ZAVI/ZAVI.ERR"), 12,
                     "Error 12 = Could not read C:\\B01\\ZAVI\\ZAVI.CFG.  It was opened, but "
                     "reading\r\n");
    EXPECT_FALSE(fs::exists(drive_.path() / "B01/DISPLAY/SFNOD1.BBS"));

    EXPECT_EQ(run.steps[1].exitCode, 255);
    expectFatalError(file("B02.OUT"), file("B02/WORK/ZAVI.ERR"), 13,
                     "Error 13 = Could not read SFDOORS.DAT.  It was found, but reading it\r\n");
    EXPECT_FALSE(fs::exists(drive_.path() / "B02/DISPLAY/SFNOD1.BBS"));
}

// The floppy disk A: holds a ZAVI.EXE and ZAVI.CFG, and is write-protected:
// the setup loads the file, cannot make ZAVI.TMP beside it and says so; the
// door cannot create its bulletins there. The disk is as it was.
TEST_F(DiskFaultFreeDosTest, AWriteProtectedDiskIsAFileThatCannotBeCreated) {
    layOut("B01", true);
    fs::create_directories(drive_.path() / "S01");
    installCopy(dosBuildDirectory() / "ZAVICFG.EXE", drive_.path() / "S01/ZAVICFG.EXE");
    installCopy(dosBuildDirectory() / "HDPMI32.EXE", drive_.path() / "S01/HDPMI32.EXE");
    writeFileBytes(drive_.path() / "S01/KEYS.TXT", "yyyyyyyyn");

    const fs::path floppy = drive_.path() / "A.IMG";
    writeFileBytes(floppy, floppyImage(0));
    const ScratchDirectory onFloppy("zavi-floppy-");
    writeFileBytes(onFloppy.path() / "ZAVI.EXE", "a program ZAVICFG only looks for");
    writeFileBytes(onFloppy.path() / "ZAVI.CFG",
                   fileLines({"C:\\B01\\WORK", "A:", "2", "YNS", "1;33", "1;34", "1;37", "1;36",
                              "1;36", "1;36", "1;33", "1;36", "1;36", "Waiting for a call", "0",
                              "Free for a caller", "0"}));
    const ProgramOutcome copied = runProgram(
        {.argv = {"mcopy", "-i", floppy.string(), (onFloppy.path() / "ZAVI.EXE").string(),
                  (onFloppy.path() / "ZAVI.CFG").string(), "::/"},
         .environment = {"MTOOLS_SKIP_CHECK=1", "MTOOLSRC=/dev/null"}});
    ASSERT_EQ(copied.exitCode, 0) << copied.errors;
    const std::string before = readFileBytes(floppy).value_or("");

    const DosBoxOutcome run = runInFreeDos(drive_.path(),
                                           {{.command = "ZAVICFG.EXE",
                                             .input = "KEYS.TXT",
                                             .output = "\\S01.OUT",
                                             .directory = "\\S01",
                                             .environment = {"PATH=A:\\"}},
                                            door("B01")},
                                           {.floppyImage = floppy, .floppyWriteProtected = true});
    ASSERT_TRUE(run.finished) << run.log;

    EXPECT_EQ(run.steps[0].exitCode, 255);
    const std::string setup = file("S01.OUT");
    EXPECT_NE(setup.find("Reading in current ZAVI.CFG file..."), std::string::npos) << setup;
    // DOS's own words for what its critical-error handler was told.
    EXPECT_NE(setup.find("Cannot open A:\\ZAVI.TMP\r\nWrite-protected disk.\r\n"),
              std::string::npos)
        << setup;
    EXPECT_EQ(setup.find("Abort"), std::string::npos) << setup;

    EXPECT_EQ(run.steps[1].exitCode, 255);
    expectFatalError(file("B01.OUT"), file("B01/WORK/ZAVI.ERR"), 7,
                     "Error 07 = Could not create the A:\\SFNOD1.BBS display.\r\n");
    EXPECT_EQ(readFileBytes(floppy), before);
}

}  // namespace
}  // namespace zavi::testing
