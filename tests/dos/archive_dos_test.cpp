// The DOS archive as a sysop gets it (scripts/dos-zip.sh, make dos-zip):
// its files, their 8.3 names and DOS text, and its programs unpacked into a
// door directory, where ZAVICFG.EXE makes a new ZAVI.CFG from typed keys
// and ZAVI.EXE, started by a door batch file from the host's directory,
// writes the bulletins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/dosbox.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class ArchiveDosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        for (const char* tool : {"zip", "unzip"}) {
            if (!programOnPath(tool)) {
                GTEST_SKIP() << tool << " is not installed (make dos installs it)";
            }
        }
        // The script makes the archive in the build it is given: a copy of
        // the DOS build's programs and cache, so that the test leaves the
        // build as it was.
        const fs::path build = scratch_.path() / "build-dos";
        fs::create_directories(build);
        for (const char* file : {"CMakeCache.txt", "ZAVI.EXE", "ZAVICFG.EXE", "HDPMI32.EXE"}) {
            fs::copy_file(dosBuildDirectory() / file, build / file);
        }
        const ProgramOutcome made =
            runProgram({.argv = {(fs::path(ZAVI_SOURCE_DIR) / "scripts/dos-zip.sh").string(),
                                 build.string()}});
        ASSERT_EQ(made.exitCode, 0) << made.output << made.errors;
        archive_ = made.output.substr(0, made.output.find('\n'));
    }

    // The names in the archive, in its order.
    std::vector<std::string> names() const {
        const ProgramOutcome listed = runProgram({.argv = {"unzip", "-Z1", archive_}});
        std::vector<std::string> result;
        std::istringstream lines(listed.output);
        for (std::string line; std::getline(lines, line);) {
            result.push_back(line);
        }
        return result;
    }

    std::string member(const std::string& name) const {
        return runProgram({.argv = {"unzip", "-p", archive_, name}}).output;
    }

    ScratchDirectory scratch_{"zavi-archive-"};
    std::string archive_;
};

TEST_F(ArchiveDosTest, HoldsTheProgramsAndTheirTextsUnderDosNames) {
    EXPECT_EQ(fs::path(archive_).filename().string().substr(0, 9), "zavi-dos-");
    std::vector<std::string> held = names();
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held,
              (std::vector<std::string>{"FILE_ID.DIZ", "HDPMI32.EXE", "LICENSE", "NOTICES.TXT",
                                        "ZAVI.DOC", "ZAVI.EXE", "ZAVICFG.EXE"}));
    for (const char* program : {"ZAVI.EXE", "ZAVICFG.EXE", "HDPMI32.EXE"}) {
        EXPECT_EQ(member(program), readFileBytes(dosBuildDirectory() / program)) << program;
    }
    // DOS text: CR LF after every line and nowhere else, code page 437.
    for (const char* text : {"ZAVI.DOC", "FILE_ID.DIZ", "LICENSE", "NOTICES.TXT"}) {
        SCOPED_TRACE(text);
        const std::string bytes = member(text);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes.ends_with("\r\n"));
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
                  std::count(bytes.begin(), bytes.end(), '\r'));
        EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
        EXPECT_EQ(bytes.find('\xE2'), std::string::npos) << "UTF-8 left in the text";
    }
    const std::string manual = member("ZAVI.DOC");
    for (int error = 1; error <= 14; ++error) {
        const std::string name = (error < 10 ? "Error 0" : "Error ") + std::to_string(error) + " =";
        EXPECT_NE(manual.find(name), std::string::npos) << name << " has no entry in ZAVI.DOC";
    }
    std::istringstream lines(manual);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;  // 79 characters and the CR
    }
    const std::string description = member("FILE_ID.DIZ");
    // One version: the programs' own, which their screens and bulletins
    // show; the archive's name holds the release's.
    EXPECT_EQ(description.find("v1.01e"), description.rfind("v1.01e"));
    EXPECT_NE(description.find("ZAVI v1.01e for DOS"), std::string::npos) << description;
    EXPECT_EQ(description.find(ZAVI_VERSION), std::string::npos) << description;
    EXPECT_NE(description.find("DOSBox 0.74"), std::string::npos) << description;
    EXPECT_NE(description.find("FreeDOS"), std::string::npos) << description;
    std::istringstream descriptionLines(description);
    int count = 0;
    for (std::string line; std::getline(descriptionLines, line); ++count) {
        EXPECT_LE(line.size(), 46u) << line;  // 45 characters and the CR
    }
    EXPECT_LE(count, 10);
}

TEST_F(ArchiveDosTest, UnpackedNextToTheHostItsProgramsSetUpAndRunTheDoor) {
    const fs::path drive = scratch_.path() / "drive";
    Board board;
    board.hostDirectory = "SF";
    board.workDirectory = "SF/WORK";
    board.displayDirectory = "SF/DISPLAY";
    board.programDirectory = "SF/ZAVI";
    board.users = {person("Ann Example", "Springfield")};
    board.nodes = {callerNode(0, 'D'), emptyNode("Free for a caller")};
    layOutBoard(board, drive);
    fs::remove(drive / "SF/ZAVI/ZAVI.CFG");  // ZAVICFG makes it
    ASSERT_EQ(runProgram({.argv = {"unzip", "-q", archive_, "-d", (drive / "SF/ZAVI").string()}})
                  .exitCode,
              0);
    // ANSI.SYS there; ZAVI.EXE found in the current directory and taken;
    // the new file's notice; its directory; the six settings; the colours as
    // they are; both nodes' texts; the closing key.
    writeFileBytes(drive / "SF/ZAVI/KEYS.TXT",
                   "yy"
                   "x"
                   "y"
                   "C:\\SF\\WORK\ny"
                   "C:\\SF\\DISPLAY\ny"
                   "2\ny"
                   "yy"
                   "ny"
                   "sy"
                   "n"
                   "Waiting for a call\n0\ny"
                   "Sysop only\n90\ny"
                   "\r");
    writeFileBytes(drive / "SF/DOOR.BAT",
                   "@ECHO OFF\r\nREM ZAVI - who is on line\r\nC:\\SF\\ZAVI\\ZAVI.EXE\r\n");
    const DosBoxOutcome run = runInDosBox(
        drive, {{.command = "ZAVICFG.EXE",
                 .input = "KEYS.TXT",
                 .output = "NUL",
                 .directory = "\\SF\\ZAVI"},
                {.command = "CALL DOOR.BAT", .output = "\\DOOR.OUT", .directory = "\\SF"}});
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.steps[0].exitCode, 0);
    EXPECT_EQ(run.steps[1].exitCode, 0) << readFileBytes(drive / "DOOR.OUT").value_or("");
    EXPECT_EQ(readFileBytes(drive / "SF/ZAVI/ZAVI.CFG"),
              fileLines({"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2", "YNS", "1;33", "1;34", "1;37",
                         "1;36", "1;36", "1;36", "1;33", "1;36", "1;36", "Waiting for a call", "0",
                         "Sysop only", "90"}));
    const std::string bulletin = readFileBytes(drive / "SF/DISPLAY/SFNOD1.BBS").value_or("");
    EXPECT_NE(bulletin.find("Ann Example"), std::string::npos) << bulletin;
    EXPECT_NE(bulletin.find("No caller this node"), std::string::npos) << bulletin;
    EXPECT_TRUE(fs::exists(drive / "SF/DISPLAY/SFNOD1.CLR"));
}

}  // namespace
}  // namespace zavi::testing
