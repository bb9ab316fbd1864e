// The DOS programs' screens against the Linux build's: after a run, the DOS
// text buffer (read by the tests' SCREEN.EXE) holds the characters and the
// attributes, and the cursor stands where, the pseudo-terminal screen of the
// same run of the Linux program shows them (libvterm, its colours read as a
// PC console driver shows them; the paths the texts quote in their DOS
// form). The DOS programs draw into video memory
// themselves; the Linux ones send terminal sequences. So this holds the DOS
// console to the terminal, cell by cell, for the generator's progress screen
// and the setup's colour preview.
//
// Each case lies in a folder of its own (V01, ...) below one root, once for
// each system; all cases run in one DOSBox start.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "dos/generator_tables.h"
#include "support/board_parts.h"
#include "support/dosbox.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

enum class Program { kGenerator, kSetup };

struct ScreenCase {
    const char* name;
    Program program;
    // What the case's folder holds before the run: a board for the
    // generator, ZAVI.CFG and KEYS.TXT for the setup.
    std::function<void(const fs::path& root, const std::string& folder)> layOut;
};

Board boardIn(const std::string& folder) {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome", 99, 1234)};
    board.nodes = {callerNode(0, 'D', "2400 \r\n"), emptyNode("Free for a caller"),
                   callerNode(1, 'T', "14400 \r\n")};
    return onDriveC(board, folder, false);
}

const std::string kLoaded =
    fileLines({"C:\\WORK", "C:\\DISPLAY", "2", "YNT", "1;33", "1;34", "1;37", "1;36", "1;36",
               "1;36", "1;33", "1;36", "1;36", "Waiting for a call", "0", "Sysop only", "90"});

void setupFolder(const fs::path& folder, const std::string& keys) {
    fs::create_directories(folder / "ZAVI");
    writeFileBytes(folder / "ZAVI/ZAVI.CFG", kLoaded);
    writeFileBytes(folder / "KEYS.TXT", keys);
}

const ScreenCase kCases[] = {
    {"the progress screen after a good run", Program::kGenerator,
     [](const fs::path& root, const std::string& folder) { layOutBoard(boardIn(folder), root); }},
    {"the progress screen and the texts of a missing speed file", Program::kGenerator,
     [](const fs::path& root, const std::string& folder) {
         Board board = boardIn(folder);
         board.nodes[2].speedFile.reset();
         layOutBoard(board, root);
     }},
    {"the progress screen and the report of a fatal error", Program::kGenerator,
     [](const fs::path& root, const std::string& folder) {
         layOutBoard(boardIn(folder), root);
         fs::remove(root / folder / "WORK/SFUSERS.DAT");
     }},
    // The keys end while the column titles' area blinks in the preview.
    {"the colour preview with an area marked", Program::kSetup,
     [](const fs::path& root, const std::string& folder) {
         setupFolder(root / folder,
                     "yy"
                     "yyyyyy"
                     "y"
                     "7\n12\n");
     }},
    {"the final colour preview", Program::kSetup,
     [](const fs::path& root, const std::string& folder) {
         setupFolder(root / folder,
                     "yy"
                     "yyyyyy"
                     "y"
                     "7\n12\n\n5\nd\n");
     }},
};

// What the Linux program wrote to a pseudo-terminal of 80 by 25, with the
// paths it quotes in their DOS form (C:\V02\WORK); "" when it did not end.
std::string runLinux(const fs::path& root, const std::string& folder, const ScreenCase& c) {
    SessionOptions options;
    if (c.program == Program::kGenerator) {
        options.argv = {(root / folder / "ZAVI/ZAVI.EXE").string()};
        options.workingDirectory = (root / folder / "HOST").string();
        options.environment = {"ZAVI_DRIVE_C=" + root.string(), "ZAVI_BOARD_NAME"};
    } else {
        options.argv = {"/bin/sh", "-c", "exec \"$0\" < KEYS.TXT",
                        builtProgram("zavicfg").string()};
        options.workingDirectory = (root / folder).string();
        options.environment = {"PATH=" + (root / folder / "ZAVI").string(),
                               "ZAVI_DRIVE_C=" + root.string()};
    }
    TerminalSession session(options);
    if (session.waitForExit(std::chrono::seconds(30)) == -1) {
        return std::string();
    }
    return asOnDos(session.output(), {{root, "C:"}});
}

class ScreenDosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(ScreenDosTest, TheDosScreenShowsWhatTheLinuxTerminalShows) {
    ScratchDirectory linuxRoot("zavi-linux-");
    ScratchDirectory dosRoot("zavi-dos-");
    std::vector<DosStep> steps;
    for (const ScreenCase& c : kCases) {
        const std::string folder = caseFolder('V', static_cast<std::size_t>(&c - kCases));
        for (const fs::path& root : {linuxRoot.path(), dosRoot.path()}) {
            c.layOut(root, folder);
        }
        installCopy(builtProgram("zavi"), linuxRoot.path() / folder / "ZAVI/ZAVI.EXE");
        for (const char* program : {"ZAVI.EXE", "ZAVICFG.EXE", "HDPMI32.EXE"}) {
            installCopy(dosBuildDirectory() / program, dosRoot.path() / folder / "ZAVI" / program);
        }
        if (c.program == Program::kGenerator) {
            steps.push_back({.command = "\\" + folder + "\\ZAVI\\ZAVI.EXE",
                             .readScreen = true,
                             .directory = "\\" + folder + "\\HOST"});
        } else {
            steps.push_back({.command = "\\" + folder + "\\ZAVI\\ZAVICFG.EXE",
                             .input = "KEYS.TXT",
                             .readScreen = true,
                             .directory = "\\" + folder,
                             .environment = {"PATH=C:\\" + folder + "\\ZAVI"}});
        }
    }
    std::vector<std::future<std::string>> onLinux;
    for (const ScreenCase& c : kCases) {
        onLinux.push_back(std::async(std::launch::async, runLinux, linuxRoot.path(),
                                     caseFolder('V', static_cast<std::size_t>(&c - kCases)),
                                     std::cref(c)));
    }
    const DosBoxOutcome run = runInDosBox(dosRoot.path(), steps);
    ASSERT_TRUE(run.finished) << run.log;

    for (const ScreenCase& c : kCases) {
        const std::size_t i = static_cast<std::size_t>(&c - kCases);
        SCOPED_TRACE(c.name);
        const std::string output = onLinux[i].get();
        ASSERT_FALSE(output.empty()) << "the Linux program did not end";
        VtScreen terminal;
        terminal.feed(output);
        ASSERT_TRUE(run.steps[i].screen);
        EXPECT_TRUE(sameScreen(*run.steps[i].screen, terminal));
    }
}

}  // namespace
}  // namespace zavi::testing
