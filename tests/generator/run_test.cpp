// The run driver on the test double: the order of a run, which failure wins,
// the progress messages, and how a good run leaves the console.
#include "generator/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/progress_screen.h"
#include "generator/run_context.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/screen_checks.h"
#include "support/vt_screen.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

// Lays out the board below the double's root, with the double's current
// directory set to the host directory.
void layOut(FakePlatform& platform, const Board& board) {
    layOutBoard(board, platform.root());
    platform.workingDirectory = platform.path(board.hostDirectory);
}

int run(FakePlatform& platform, const std::vector<std::string>& arguments = {}) {
    RunContext context = newRunContext(platform, arguments);
    return runGenerator(context, platform);
}

// `messages` shown in a pane after a write each, in order; fails at the
// first one not shown after the one before it.
void expectShownInOrder(const std::vector<Panes>& shown, const std::vector<std::string>& messages) {
    std::size_t at = 0;
    for (const std::string& message : messages) {
        while (at < shown.size() && shown[at].step != message && shown[at].node != message) {
            ++at;
        }
        ASSERT_LT(at, shown.size()) << "\"" << message << "\" not shown after the one before it";
        ++at;
    }
}

// A double whose steady clock moves on a frame's time at every reading, so
// that every update of the screen goes out, those of the rows too.
void everyUpdateSent(FakePlatform& platform) {
    platform.steadyClockStep = kRowFrameMilliseconds;
}

// The progress messages of a good run on the two-node board, in their order.
const std::vector<std::string> kGoodRunMessages = {
    "Opening ZAVI.CFG file.", "Reading ZAVI.CFG file.", "Opening SFDOORS.DAT file.",
    "Reading SFDOORS.DAT file.", "Creating ZAVI1.DAT file.", "Writing ZAVI1.DAT file.",
    "Opening DAT files.", "Checking for Clear flag.", "Writing display header.",
    "Checking Sec or Times.",
    // node 1, a caller
    "Reading...", "Calculating file position.", "Reading...", "Writing results for Node 1.",
    "Reading ZAVI1.DAT.", "Checking Sec or Times.",
    // node 2, no caller
    "Reading...", "Writing results for Node 2.", "Writing no caller msg.",
    "Writing bottom of display.", "Checking for Pause flag.", "Writing SFNOD1.BBS/CLR", "Done!"};

TEST(RunTest, AGoodRunShowsEveryProgressMessageInItsOrder) {
    FakePlatform platform;
    everyUpdateSent(platform);
    layOut(platform, twoNodeBoard());
    ASSERT_EQ(run(platform), 0);
    const std::vector<Panes> shown = panesAfterEach(platform.stdoutWrites());
    expectShownInOrder(shown, kGoodRunMessages);
    EXPECT_EQ(
        std::count_if(shown.begin(), shown.end(),
                      [](const Panes& panes) { return panes.step == "RETRYING FOR UNLOCK!"; }),
        0);
}

TEST(RunTest, OnATerminalEachUpdateOfTheScreenIsOneWriteOfWhatItChanges) {
    FakePlatform platform;
    everyUpdateSent(platform);
    layOut(platform, twoNodeBoard());
    ASSERT_EQ(run(platform), 0);
    const std::vector<std::string> written = platform.stdoutWrites();

    // What the panes show after each write: the set-up, each message in its
    // pane, the step pane cleared before a caller's node message, the node
    // pane cleared before the beep for "Done!", the restore.
    const std::vector<Panes> panes = {
        {"", ""},
        {"Opening ZAVI.CFG file.", ""},
        {"Reading ZAVI.CFG file.", ""},
        {"Opening SFDOORS.DAT file.", ""},
        {"Reading SFDOORS.DAT file.", ""},
        {"Creating ZAVI1.DAT file.", ""},
        {"Writing ZAVI1.DAT file.", ""},
        {"Opening DAT files.", ""},
        {"Checking for Clear flag.", ""},
        {"Writing display header.", ""},
        {"Checking Sec or Times.", ""},
        // node 1, a caller
        {"Reading...", ""},
        {"Calculating file position.", ""},
        {"Reading...", ""},
        {"", ""},
        {"", "Writing results for Node 1."},
        {"Reading ZAVI1.DAT.", "Writing results for Node 1."},
        {"Checking Sec or Times.", "Writing results for Node 1."},
        // node 2, no caller
        {"Reading...", "Writing results for Node 1."},
        {"Reading...", "Writing results for Node 2."},
        {"Writing no caller msg.", "Writing results for Node 2."},
        {"Writing bottom of display.", "Writing results for Node 2."},
        {"Checking for Pause flag.", "Writing results for Node 2."},
        {"Writing SFNOD1.BBS/CLR", "Writing results for Node 2."},
        {"Writing SFNOD1.BBS/CLR", ""},
        {"Writing SFNOD1.BBS/CLR", "Done!"},
        {"Writing SFNOD1.BBS/CLR", "Done!"},
    };
    EXPECT_EQ(panesAfterEach(written), panes);
    ASSERT_EQ(written.size(), panes.size());

    // A write holds what changed and no more: the step pane's new text and
    // nothing of the node pane beside it, only the number of node 2, only the
    // restore's line ends in the normal attribute.
    EXPECT_EQ(written[16].find("Writing results"), std::string::npos);
    EXPECT_EQ(written[19], "\033[54C2\033[6;4H");
    EXPECT_EQ(written.back(), "\033[1;1H\033[0m\n\n\n\n\n\n\n\n\n\n");
}

TEST(RunTest, AGoodRunEndsBelowTheBoxInTheNormalAttributeAfterOneShortBeep) {
    FakePlatform platform;
    layOut(platform, twoNodeBoard());
    ASSERT_EQ(run(platform), 0);
    EXPECT_EQ(platform.tones, (std::vector<Tone>{{4000, 15}}));
    EXPECT_TRUE(platform.sleeps.empty());

    VtScreen vt;
    vt.feed(platform.stdoutBytes);
    EXPECT_EQ(vt.text(6, 43, 47), "Done!");
    EXPECT_EQ(vt.pcAttribute(6, 43), 0xCF);
    EXPECT_EQ(vt.pcAttribute(6, 77), 0xCF);
    EXPECT_EQ(vt.cursorRow(), 11);
    EXPECT_EQ(vt.cursorColumn(), 1);
    EXPECT_EQ(platform.stdoutBytes.substr(platform.stdoutBytes.rfind("Done!")),
              "Done!\033[1;1H\033[0m\n\n\n\n\n\n\n\n\n\n");
}

TEST(RunTest, WithoutATerminalAGoodRunWritesNothingToStandardOutput) {
    FakePlatform platform;
    platform.terminal = false;
    layOut(platform, twoNodeBoard());
    ASSERT_EQ(run(platform), 0);
    EXPECT_EQ(platform.stdoutBytes, "");
    EXPECT_TRUE(platform.exists("display/SFNOD1.BBS"));
    EXPECT_TRUE(platform.exists("display/SFNOD1.CLR"));
}

TEST(RunTest, ArgumentsAreRefusedOnlyAfterTheConfigurationAndTheDropFile) {
    struct Case {
        const char* name;
        bool config;
        bool dropFile;
        const char* expectedError;
    };
    for (const Case& c : {Case{"no configuration", false, true, "ERROR 01."},
                          Case{"no drop file", true, false, "ERROR 02."},
                          Case{"both there", true, true, "ERROR 03."}}) {
        FakePlatform platform;
        platform.terminal = false;
        Board board = twoNodeBoard();
        board.nodes[0].speedFile = "old\r\n";
        layOut(platform, board);
        if (!c.config)
            std::filesystem::remove(platform.root() / "bin/ZAVI.CFG");
        if (!c.dropFile)
            std::filesystem::remove(platform.root() / "host/SFDOORS.DAT");
        EXPECT_EQ(run(platform, {"/X"}), 255) << c.name;
        EXPECT_NE(platform.stdoutBytes.find(c.expectedError), std::string::npos)
            << c.name << ": " << platform.stdoutBytes;
        // A run that was refused writes no speed file and no bulletin.
        EXPECT_EQ(platform.readFile("work/ZAVI1.DAT"), "old\r\n") << c.name;
        EXPECT_FALSE(platform.exists("display/SFNOD1.BBS")) << c.name;
    }
}

// A host must never pass an argument, so the generator has no options:
// --help and --version are arguments like any other, and zavi(1) is the help.
TEST(RunTest, HelpAndVersionAreArgumentsLikeAnyOther) {
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        FakePlatform platform;
        platform.terminal = false;
        layOut(platform, twoNodeBoard());
        EXPECT_EQ(run(platform, {argument}), 255);
        EXPECT_NE(platform.stdoutBytes.find("ERROR 03."), std::string::npos)
            << platform.stdoutBytes;
        EXPECT_NE(platform.readFile("work/ZAVI.ERR")
                      .value_or("")
                      .find("Error 03 = Arguments passed on command line."),
                  std::string::npos);
    }
}

TEST(RunTest, TheConfigurationIsFoundBesideTheProgramUnderItsName) {
    FakePlatform platform;
    platform.terminal = false;
    Board board = twoNodeBoard();
    layOut(platform, board);
    std::filesystem::rename(platform.root() / "bin/ZAVI.CFG", platform.root() / "bin/WHO.CFG");
    platform.program = platform.path("bin/WHO.EXE");
    EXPECT_EQ(run(platform), 0);

    platform.program = platform.path("bin/who");  // a Linux program name finds WHO.CFG too
    EXPECT_EQ(run(platform), 0);

    platform.program = platform.path("bin/ZAVI.EXE");
    EXPECT_EQ(run(platform), 255);
    EXPECT_NE(platform.stdoutBytes.find("ERROR 01."), std::string::npos);
}

TEST(RunTest, AnyNodeTextWithoutSeparatorsOrControlBytesNamesTheFilesAsItStands) {
    for (const std::string node : {" 1", "..", "", "+,;="}) {
        SCOPED_TRACE("node text \"" + node + "\"");
        FakePlatform platform;
        platform.terminal = false;
        Board board = twoNodeBoard();
        board.dropNodeText = node;
        layOut(platform, board);
        ASSERT_EQ(run(platform), 0) << platform.stdoutBytes;
        EXPECT_EQ(platform.readFile("work/ZAVI" + node + ".DAT"), "9600 \r\n");
        EXPECT_TRUE(platform.exists("display/SFNOD" + node + ".BBS"));
        EXPECT_TRUE(platform.exists("display/SFNOD" + node + ".CLR"));
    }
}

}  // namespace
}  // namespace zavi::testing
