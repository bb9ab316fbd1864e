// The real generator where the double cannot stand in: a host directory and
// a program directory whose names are not ASCII, a current directory that is
// gone or whose path is too long for the system to tell, and FIFOs in place
// of its files. Relative paths are left to the system, paths from the system
// are used as it gave them, and nothing waits on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/board_parts.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// Runs `program` in `directory` ("" for the test's own current directory).
ProgramOutcome runIn(const fs::path& program, const fs::path& directory) {
    return runProgram({.argv = {program.string()},
                       .workingDirectory = directory.string(),
                       .limit = std::chrono::seconds(20)});
}

std::string fileText(const fs::path& path) {
    return readFileBytes(path).value_or("");
}

Board twoCallers() {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome")};
    board.nodes = {callerNode(0, 'D', "2400 \r\n"), callerNode(1, 'T', "14400 \r\n")};
    board.workDirectoryText = "..\\work";
    board.displayDirectoryText = "..\\display";
    return board;
}

TEST(HostPathsProcessTest, DirectoriesWhoseNamesAreNotAsciiAreUsedAsTheSystemNamesThem) {
    ScratchDirectory root("zavi-paths-");
    Board board = twoCallers();
    board.hostDirectory = "h\xC3\xB3st";          // "hóst"
    board.programDirectory = "bin-\xE2\x82\xAC";  // "bin-€", which code page 437 cannot hold
    layOutBoard(board, root.path());
    const fs::path program = root.path() / board.programDirectory / "zavi";
    installCopy(builtProgram("zavi"), program);

    const ProgramOutcome good = runIn(program, root.path() / board.hostDirectory);
    ASSERT_EQ(good.exitCode, 0) << good.output;
    const std::string plain = fileText(root.path() / "display/SFNOD1.BBS");
    EXPECT_NE(plain.find(" Ann Example "), std::string::npos);
    EXPECT_NE(plain.find(" Bob Sample "), std::string::npos);

    // Without its configuration the program logs beside itself, in that
    // directory, and the text shows what code page 437 can of its path.
    fs::remove(root.path() / board.programDirectory / "ZAVI.CFG");
    ASSERT_EQ(runIn(program, root.path() / board.hostDirectory).exitCode, 255);
    const std::string log = fileText(root.path() / board.programDirectory / "zavi.ERR");
    EXPECT_NE(log.find("zavi being run from: " + root.path().string() + "/bin-?/zavi.\r\n"),
              std::string::npos)
        << log;
}

TEST(HostPathsProcessTest, ACurrentDirectoryThatIsGoneIsNeverTakenForTheRoot) {
    ScratchDirectory root("zavi-paths-");
    Board board = twoCallers();
    board.workDirectoryText = "TMP";  // relative: nothing there once the directory is gone
    layOutBoard(board, root.path());
    const fs::path program = root.path() / "bin" / "zavi";
    installCopy(builtProgram("zavi"), program);
    const fs::path rootLog = "/tmp/ZAVI.ERR";
    const bool rootLogExisted = fs::exists(rootLog);
    const auto rootLogSize = rootLogExisted ? fs::file_size(rootLog) : 0;

    // A shell makes the directory, goes there, removes it and starts the
    // program in it.
    const fs::path gone = root.path() / "gone";
    const ProgramOutcome outcome = runProgram(
        {.argv = {"/bin/sh", "-c", "mkdir \"$1\" && cd \"$1\" && rmdir \"$1\" && exec \"$0\"",
                  program.string(), gone.string()},
         .limit = std::chrono::seconds(20)});
    EXPECT_EQ(outcome.exitCode, 255) << outcome.output << outcome.errors;
    // No drop file, and no work directory to log in: error 09, then 02,
    // beside the program; nothing anywhere else.
    const std::string log = fileText(root.path() / "bin" / "zavi.ERR");
    EXPECT_NE(log.find("Error 09 = Could not open TMP/ZAVI.ERR error file."), std::string::npos)
        << log;
    EXPECT_NE(log.find("Error 02 = SFDOORS.DAT was not found."), std::string::npos) << log;
    EXPECT_EQ(fs::exists(rootLog), rootLogExisted);
    if (rootLogExisted) {
        EXPECT_EQ(fs::file_size(rootLog), rootLogSize);
    }
}

// A host directory nested so deep that its path is longer than the system
// can tell (getcwd fails), with the configuration naming the work and display
// directories relative to it: every file is still found, through the
// current directory itself.
TEST(HostPathsProcessTest, ACurrentDirectoryTooDeepToNameStillResolvesRelativePaths) {
    ScratchDirectory root("zavi-paths-");
    Board board = twoCallers();
    board.workDirectoryText = "WORK";
    board.displayDirectoryText = "DISPLAY";
    layOutBoard(board, root.path());
    const fs::path program = root.path() / "bin" / "zavi";
    installCopy(builtProgram("zavi"), program);
    const fs::path boardHost = root.path() / "host";
    const fs::path boardWork = root.path() / "work";

    const std::string level(200, 'd');
    constexpr int kLevels = 25;  // 5000 characters and more
    const ChildOutcome outcome = runInChild([&]() -> int {
        if (chdir(root.path().c_str()) != 0) {
            return 10;
        }
        for (int i = 0; i < kLevels; ++i) {
            if (mkdir(level.c_str(), 0755) != 0 || chdir(level.c_str()) != 0) {
                return 11;
            }
        }
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) != nullptr) {
            return 12;  // the test needs a path the system cannot tell
        }
        if (mkdir("WORK", 0755) != 0 || mkdir("DISPLAY", 0755) != 0) {
            return 13;
        }
        for (const char* name : {"SFWHOSON.DAT", "SFUSERS.DAT", "ZAVI2.DAT"}) {
            std::ofstream(std::string("WORK/") + name, std::ios::binary)
                << fileText(boardWork / name);
        }
        std::ofstream("SFDOORS.DAT", std::ios::binary) << fileText(boardHost / "SFDOORS.DAT");
        const ProgramOutcome run = runIn(program, "");
        writeFileBytes(root.path() / "out", run.output);
        const int code = run.exitCode;
        const std::string plain = [] {
            std::ifstream in("DISPLAY/SFNOD1.BBS", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        const bool whole = plain.find(" Ann Example ") != std::string::npos &&
                           plain.find(" Bob Sample ") != std::string::npos &&
                           plain.find(" 14400 ") != std::string::npos;
        // Clean up what std::filesystem could not reach by its long path.
        for (const char* name :
             {"WORK/SFWHOSON.DAT", "WORK/SFUSERS.DAT", "WORK/ZAVI1.DAT", "WORK/ZAVI2.DAT",
              "DISPLAY/SFNOD1.BBS", "DISPLAY/SFNOD1.CLR", "SFDOORS.DAT"}) {
            unlink(name);
        }
        rmdir("WORK");
        rmdir("DISPLAY");
        for (int i = 0; i < kLevels; ++i) {
            if (chdir("..") != 0 || rmdir(level.c_str()) != 0) {
                return 14;
            }
        }
        return code != 0 ? 20 + code % 100 : whole ? 0 : 15;
    });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << fileText(root.path() / "out");
}

TEST(HostPathsProcessTest, AFifoInPlaceOfAFileIsRefusedWithoutWaiting) {
    struct Case {
        std::string file;  // below the root
        int exitCode;
        std::string console;  // what standard output shows
    };
    for (const Case& c : {Case{"bin/ZAVI.CFG", 255, "ZAVI !FATAL! ERROR 01."},
                          Case{"work/ZAVI2.DAT", 0, "Cannot open ../work/ZAVI2.DAT file."}}) {
        SCOPED_TRACE(c.file);
        ScratchDirectory root("zavi-paths-");
        layOutBoard(twoCallers(), root.path());
        const fs::path program = root.path() / "bin" / "zavi";
        installCopy(builtProgram("zavi"), program);
        fs::remove(root.path() / c.file);
        ASSERT_EQ(mkfifo((root.path() / c.file).c_str(), 0644), 0);
        const ProgramOutcome outcome = runIn(program, root.path() / "host");
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.output.find(c.console), std::string::npos) << outcome.output;
        if (c.exitCode == 0) {
            EXPECT_NE(fileText(root.path() / "display/SFNOD1.BBS").find(" Bob Sample "),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zavi::testing
