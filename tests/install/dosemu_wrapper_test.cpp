// scripts/zavi-dosemu, run the way dosemu2's `unix` command runs it: from a
// directory of dosemu2's own, with the host's Linux directory as argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

const std::string kWrapper = std::string(ZAVI_SOURCE_DIR) + "/scripts/zavi-dosemu";

class DosemuWrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        layOutHost("drive_c/SF");
        installCopy(builtProgram("zavi"), root_ / "bin" / "zavi");
        fs::create_directories(dosemuDirectory());
    }
    // A board whose host directory is `host` (below the root), with its work
    // and display directories inside, named relative to it in ZAVI.CFG.
    void layOutHost(const std::string& host) {
        Board board;
        board.hostDirectory = host;
        board.workDirectory = host + "/WORK";
        board.displayDirectory = host + "/DISPLAY";
        board.workDirectoryText = "WORK";
        board.displayDirectoryText = "DISPLAY";
        board.users = {person("Ann Example", "Springfield")};
        board.nodes = {callerNode(0)};
        board.dropSpeed = "14400";
        layOutBoard(board, root_);
    }
    // Where dosemu2 runs a Linux command: not the host's directory.
    fs::path dosemuDirectory() const { return root_ / "dosemu"; }
    fs::path host() const { return root_ / "drive_c/SF"; }
    std::string program() const { return (root_ / "bin/zavi").string(); }

    ProgramOutcome wrap(const std::vector<std::string>& arguments,
                        std::vector<std::string> environment = {}) {
        std::vector<std::string> argv = {kWrapper};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        environment.insert(environment.begin(), "ZAVI_PROGRAM");
        return runProgram({argv, dosemuDirectory().string(), environment});
    }

    ScratchDirectory scratch_{"zavi-dosemu-"};
    const fs::path& root_ = scratch_.path();
};

TEST_F(DosemuWrapperTest, StartsTheGeneratorInTheHostsDirectoryWithNoArguments) {
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    };
    const std::vector<Case> cases = {
        {"program as argument", {host().string(), program()}, {}},
        {"program from ZAVI_PROGRAM", {host().string()}, {"ZAVI_PROGRAM=" + program()}},
        {"program on the PATH", {host().string()}, {"PATH=" + (root_ / "bin").string()}},
        {"relative paths from where it was started", {"../drive_c/SF", "../bin/zavi"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ / "drive_c/SF/WORK/ZAVI1.DAT");
        fs::remove(root_ / "drive_c/SF/DISPLAY/SFNOD1.BBS");
        ProgramOutcome result = wrap(c.arguments, c.environment);
        // An argument passed on would have been error 03, exit code 255.
        EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
        EXPECT_EQ(readFileBytes(root_ / "drive_c/SF/WORK/ZAVI1.DAT"), "14400 \r\n");
        EXPECT_TRUE(fs::exists(root_ / "drive_c/SF/DISPLAY/SFNOD1.BBS"));
    }
    EXPECT_FALSE(fs::exists(dosemuDirectory() / "ZAVI1.DAT"));
}

// Any name is a directory: one that begins with "-" is no option of cd,
// "-" is not the previous directory, and a relative name is never looked up
// along CDPATH (where cd would print the path it found into the door's
// output).
TEST_F(DosemuWrapperTest, AHostDirectoryNamedLikeAnOptionIsThatDirectory) {
    const fs::path elsewhere = root_ / "cdpath";
    for (const std::string name : {"-P", "-L", "--", "-", "-foo", "--help"}) {
        SCOPED_TRACE(name);
        layOutHost("dosemu/" + name);
        fs::create_directories(elsewhere / name);
        ProgramOutcome result = wrap(
            {name, program()}, {"CDPATH=" + elsewhere.string(), "OLDPWD=" + elsewhere.string()});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.output.find(root_.string()), std::string::npos) << result.output;
        EXPECT_EQ(readFileBytes(dosemuDirectory() / name / "WORK/ZAVI1.DAT"), "14400 \r\n");
        EXPECT_TRUE(fs::is_empty(elsewhere / name));
    }
}

TEST_F(DosemuWrapperTest, HelpIsAnsweredOnStandardOutput) {
    ProgramOutcome result = wrap({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.starts_with("Usage: zavi-dosemu HOST_DIRECTORY [PROGRAM]\n"))
        << result.output;
    EXPECT_EQ(result.errors, "");
}

TEST_F(DosemuWrapperTest, WhatKeepsItFromStartingTheGeneratorIsExitCodeTwoWithAMessage) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string message;
    };
    const std::string missing = (root_ / "no-such-host").string();
    const std::string notProgram = (root_ / "drive_c/SF/SFDOORS.DAT").string();
    const std::vector<Case> cases = {
        {{}, {}, "usage: zavi-dosemu HOST_DIRECTORY [PROGRAM]\n"},
        {{host().string(), program(), "extra"},
         {},
         "usage: zavi-dosemu HOST_DIRECTORY [PROGRAM]\n"},
        {{missing, program()},
         {},
         "zavi-dosemu: cannot change to the host directory " + missing + "\n"},
        {{host().string(), notProgram},
         {},
         "zavi-dosemu: " + notProgram + " is not an executable program\n"},
        {{host().string()}, {"PATH=/nowhere"}, "zavi-dosemu: zavi is not on the PATH (/nowhere)\n"},
        {{"", program()}, {}, "zavi-dosemu: an empty HOST_DIRECTORY names no directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProgramOutcome result = wrap(c.arguments, c.environment);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errors, c.message);
    }
}

}  // namespace
}  // namespace zavi::testing
