// Where the generator's files are: drive letters of ZAVI.CFG's directories,
// a program that does not know its own path, and files that are not regular
// files, which are refused like files that cannot be opened, without waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/run.h"
#include "generator/run_context.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

int runFrom(FakePlatform& platform, const std::string& hostDirectory) {
    platform.terminal = false;
    platform.workingDirectory = platform.path(hostDirectory);
    RunContext run = newRunContext(platform, {});
    return runGenerator(run, platform);
}

TEST(DriveLetterTest, ADriveOfTheConfigurationStartsWhereItsVariableSays) {
    FakePlatform platform;
    platform.env["ZAVI_DRIVE_C"] = platform.path("dosc");
    Board board = twoNodeBoard();
    board.workDirectory = "dosc/bbs/work";  // found whatever the letter case
    board.displayDirectory = "dosc/bbs/display";
    board.workDirectoryText = "C:\\BBS\\WORK";
    board.displayDirectoryText = "c:\\bbs\\DISPLAY";
    layOutBoard(board, platform.root());
    ASSERT_EQ(runFrom(platform, "host"), 0) << platform.stdoutBytes;
    const std::string plain = platform.readFile("dosc/bbs/display/SFNOD1.BBS").value_or("");
    EXPECT_NE(plain.find(" Ann Example "), std::string::npos);
    EXPECT_NE(plain.find("  9600 "), std::string::npos);  // the own node's speed, just written
    EXPECT_EQ(platform.readFile("dosc/bbs/work/ZAVI1.DAT"), "9600 \r\n");

    // The error texts quote the directory as the file system names it, where
    // the drive letter leads.
    fs::remove(platform.root() / "dosc/bbs/work/SFUSERS.DAT");
    ASSERT_EQ(runFrom(platform, "host"), 255);
    EXPECT_NE(platform.readFile("dosc/bbs/work/ZAVI.ERR")
                  .value_or("")
                  .find("Error 06 = Could not open the " + platform.path("dosc/bbs/work") +
                        "/SFUSERS.DAT file.\r\n"),
              std::string::npos);
}

TEST(DriveLetterTest, WithoutItsVariableADriveIsTheRoot) {
    FakePlatform platform;
    Board board = twoNodeBoard();
    // The root of the file system, named by a drive: C: plus the double's root.
    board.workDirectoryText = "C:" + platform.path("work");
    board.displayDirectoryText = "D:" + platform.path("display");
    layOutBoard(board, platform.root());
    ASSERT_EQ(runFrom(platform, "host"), 0) << platform.stdoutBytes;
    EXPECT_TRUE(platform.exists("display/SFNOD1.BBS"));
}

TEST(ProgramPathTest, AProgramThatDoesNotKnowItsPathIsErrorOneOnTheConsoleAlone) {
    FakePlatform platform;
    layOutBoard(twoNodeBoard(), platform.root());
    // A ZAVI.CFG in the current directory must not be taken for the program's.
    fs::copy_file(platform.root() / "bin/ZAVI.CFG", platform.root() / "host/ZAVI.CFG");
    fs::copy_file(platform.root() / "bin/ZAVI.CFG", platform.root() / "host/.CFG");
    platform.program = "";
    ASSERT_EQ(runFrom(platform, "host"), 255);
    EXPECT_EQ(platform.stdoutBytes,
              "\nZAVI.ERR cannot be written: the directory of zavi is unknown.\n"
              "\nZAVI !FATAL! ERROR 01.\n"
              "Error 01 = The system did not tell where zavi lies, so ZAVI.CFG,\n"
              "           which must lie beside it, cannot be found.  On Linux the\n"
              "           program's path is read from /proc/self/exe: make sure that\n"
              "           /proc is mounted where ZAVI runs.\n");
    EXPECT_EQ(platform.tones, (std::vector<Tone>{{40, 400}, {25, 800}}));
    EXPECT_TRUE(platform.sleeps.empty());
    EXPECT_EQ(platform.opened, std::vector<std::string>{});
    EXPECT_FALSE(platform.exists("host/ZAVI.ERR"));
    EXPECT_FALSE(platform.exists("host/.ERR"));
}

// Each of the host's files in turn replaced by something that is not a
// regular file. Nothing waits; each is refused as a file that is not there.
TEST(FileKindTest, WhatIsNotARegularFileIsRefusedLikeAMissingFile) {
    struct Case {
        std::string file;  // below the root
        std::string kind;  // fifo, directory, zero (a link to /dev/zero), null
        int exitCode;
        std::string console;  // a text the console shows
    };
    const std::vector<Case> cases = {
        {"bin/ZAVI.CFG", "fifo", 255, "ERROR 01."},
        {"bin/ZAVI.CFG", "zero", 255, "ERROR 01."},
        {"bin/ZAVI.CFG", "directory", 255, "ERROR 01."},
        {"host/SFDOORS.DAT", "fifo", 255, "ERROR 02."},
        {"host/SFDOORS.DAT", "null", 255, "ERROR 02."},
        {"work/SFWHOSON.DAT", "fifo", 255, "ERROR 05."},
        {"work/SFUSERS.DAT", "zero", 255, "ERROR 06."},
        {"work/ZAVI1.DAT", "fifo", 0, "Cannot open "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " as " + c.kind);
        FakePlatform platform;
        Board board = twoNodeBoard();
        if (c.file == "work/ZAVI1.DAT") {
            board.dropNodeText = "2";  // the run writes its own node's file, not this one
        }
        layOutBoard(board, platform.root());
        const fs::path target = platform.root() / c.file;
        fs::remove(target);
        if (c.kind == "fifo") {
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
        } else if (c.kind == "directory") {
            fs::create_directory(target);
        } else {
            fs::create_symlink(c.kind == "zero" ? "/dev/zero" : "/dev/null", target);
        }
        EXPECT_EQ(runFrom(platform, "host"), c.exitCode);
        EXPECT_NE(platform.stdoutBytes.find(c.console), std::string::npos) << platform.stdoutBytes;
        if (c.exitCode == 0) {
            EXPECT_NE(platform.readFile("display/SFNOD2.BBS").value_or("").find(" 1       "),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zavi::testing
