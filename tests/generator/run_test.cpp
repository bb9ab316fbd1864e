// The run driver on the test double: the order of a run, which failure wins,
// the progress messages, and how a good run leaves the console.
#include "generator/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/run_context.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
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

// The positions of `messages` in `output`, in order; fails at the first one
// missing after the one before it.
void expectInOrder(const std::string& output, const std::vector<std::string>& messages) {
    std::size_t at = 0;
    for (const std::string& message : messages) {
        std::size_t found = output.find(message, at);
        ASSERT_NE(found, std::string::npos) << "\"" << message << "\" missing after offset " << at;
        at = found + message.size();
    }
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
    layOut(platform, twoNodeBoard());
    ASSERT_EQ(run(platform), 0);
    expectInOrder(platform.stdoutBytes, kGoodRunMessages);
    EXPECT_EQ(platform.stdoutBytes.find("RETRYING FOR UNLOCK!"), std::string::npos);
}

TEST(RunTest, OnATerminalEachUpdateOfTheScreenIsOneWrite) {
    FakePlatform platform;
    layOut(platform, twoNodeBoard());
    ASSERT_EQ(run(platform), 0);
    const std::vector<Event> written = platform.eventsOf(Event::Kind::kStdout);

    // What each write holds: the set-up, each message with the clearing of
    // its pane (the blanks of the pane's width before it), the left pane
    // cleared before a caller's node message (""), the right pane cleared
    // before the beep ("") for "Done!", the restore.
    struct Write {
        std::string holds;
        std::size_t paneWidth;  // 0: no pane cleared before it
    };
    const std::vector<Write> writes = {
        {"[ Progress Window ]", 0},
        {"Opening ZAVI.CFG file.", 34},
        {"Reading ZAVI.CFG file.", 34},
        {"Opening SFDOORS.DAT file.", 34},
        {"Reading SFDOORS.DAT file.", 34},
        {"Creating ZAVI1.DAT file.", 34},
        {"Writing ZAVI1.DAT file.", 34},
        {"Opening DAT files.", 34},
        {"Checking for Clear flag.", 34},
        {"Writing display header.", 34},
        {"Checking Sec or Times.", 34},
        // node 1, a caller
        {"Reading...", 34},
        {"Calculating file position.", 34},
        {"Reading...", 34},
        {"", 0},
        {"Writing results for Node 1.", 35},
        {"Reading ZAVI1.DAT.", 34},
        {"Checking Sec or Times.", 34},
        // node 2, no caller
        {"Reading...", 34},
        {"Writing results for Node 2.", 35},
        {"Writing no caller msg.", 34},
        {"Writing bottom of display.", 34},
        {"Checking for Pause flag.", 34},
        {"Writing SFNOD1.BBS/CLR", 34},
        {"", 0},
        {"Done!", 0},
        {"\n\n\n\n\n\n\n\n\n\n", 0},
    };
    ASSERT_EQ(written.size(), writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i) + ": " + writes[i].holds);
        const std::string& write = written[i].bytes;
        const std::size_t text = write.find(writes[i].holds);
        ASSERT_NE(text, std::string::npos) << write;
        if (writes[i].paneWidth > 0) {
            EXPECT_NE(write.rfind(std::string(writes[i].paneWidth, ' '), text), std::string::npos);
        }
    }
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
