// zavi-view in-process: what a bulletin's bytes become on the terminal, when a
// pause waits, and the command line with its exit codes.
#include "viewer/bulletin_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "viewer/view_command.h"

namespace zavi::testing {
namespace {

TEST(TerminalPieces, BulletinBytesBecomeTerminalOutput) {
    struct Case {
        std::string name;
        std::string bulletin;
        bool utf8;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"code page 437 as UTF-8",
         "\xCD\xCD \xF0 \xFE\r\n",
         true,
         {"\xE2\x95\x90\xE2\x95\x90 \xE2\x89\xA1 \xE2\x96\xA0\r\n"}},
        {"code page 437 kept for a terminal without UTF-8",
         "\xCD\xF0\r\n",
         false,
         {"\xCD\xF0\r\n"}},
        {"colours and cursor moves pass",
         "\x1B[1;33mA\x1B[0;36mB\x1B[12C\x1B[2;5H\x1B[K",
         true,
         {"\x1B[1;33mA\x1B[0;36mB\x1B[12C\x1B[2;5H\x1B[K"}},
        {"the header mark is not shown", "\x03      \xF0 Who", true, {"      \xE2\x89\xA1 Who"}},
        {"the clear code clears and homes",
         "\x0C"
         "A",
         true,
         {"\x1B[H\x1B[2JA"}},
        {"pause codes cut the pieces",
         "one\r\n\x10two\r\n\x10\r\n",
         true,
         {"one\r\n", "two\r\n", "\r\n"}},
        {"the end-of-file mark ends the text", "shown\x1Anot shown\x10", true, {"shown"}},
        {"a title string is dropped whole",
         "a\x1B]0;owned\x07"
         "b\x1B]2;x\x1B\\c",
         true,
         {"abc"}},
        {"modes and queries are dropped",
         "a\x1B[?25l\x1B[6n\x1B[>c"
         "b",
         true,
         {"ab"}},
        {"a lone escape is dropped",
         "a\x1B"
         "c"
         "b",
         true,
         {"acb"}},
        {"other control bytes are dropped",
         "a\x01\x02\x1B\x7F\x0E"
         "b\tc\bd\a",
         true,
         {"ab\tc\bd\a"}},
        {"a sequence that never ends loses its escape", "x\x1B[1;3", true, {"x[1;3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalPieces(c.bulletin, c.utf8), c.pieces);
    }
}

struct ViewerRun {
    ViewerRun(bool keyboard, bool screen, const std::vector<std::string>& arguments,
              std::string keys = "") {
        platform.keyboardIsTerminal = keyboard;
        platform.terminal = screen;
        platform.keys = std::move(keys);
        platform.writeFile("SFNOD1.CLR", "\x1B[1;33mpage one\r\n\x10page two\r\n");
        exitCode = runViewer(platform, arguments, diagnostics);
    }
    FakePlatform platform;
    std::string diagnostics;
    int exitCode = -1;
};

const std::string kPrompt =
    "\x1B"
    "7\x1B[0m-- press a key --";
const std::string kAfterPrompt =
    "\x1B"
    "8\x1B[0m\x1B[K\x1B"
    "8";

TEST(ViewBulletin, APauseWaitsForAKeyOnlyWithAKeyboardAndAScreen) {
    ViewerRun waiting(true, true, {"sfnod1.clr"}, "x");
    EXPECT_EQ(waiting.exitCode, 0);
    EXPECT_EQ(waiting.platform.stdoutBytes,
              "\x1B[1;33mpage one\r\n" + kPrompt + kAfterPrompt + "page two\r\n\x1B[0m");
    EXPECT_EQ(waiting.platform.readByte(), -1) << "the key was not read";
    EXPECT_FALSE(waiting.platform.keyInputActive);
    EXPECT_EQ(waiting.platform.restoreSequence, "\x1B[0m");

    const std::string straight = "\x1B[1;33mpage one\r\npage two\r\n\x1B[0m";
    for (auto [keyboard, screen] : {std::pair{false, true}, {true, false}, {false, false}}) {
        SCOPED_TRACE(std::string("keyboard ") + (keyboard ? "yes" : "no") + ", screen " +
                     (screen ? "yes" : "no"));
        ViewerRun run(keyboard, screen, {"SFNOD1.CLR"}, "x");
        EXPECT_EQ(run.platform.stdoutBytes, straight);
        EXPECT_EQ(run.platform.readByte(), 'x') << "a key was read without a pause";
    }
    for (const char* option : {"-n", "--no-pause"}) {
        ViewerRun run(true, true, {option, "SFNOD1.CLR"}, "x");
        EXPECT_EQ(run.platform.stdoutBytes, straight) << option;
    }
}

TEST(RunViewer, OptionsOperandsAndExitCodes) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string diagnostics;  // "" when none
        std::string outputStart;  // what standard output begins with
    };
    const std::string hint = "Try 'zavi-view --help' for more information.\n";
    const std::vector<Case> cases = {
        {{"--help"}, 0, "", "Usage: zavi-view [OPTION]... FILE\n"},
        {{"--version"}, 0, "", "zavi-view (zavi) "},
        {{"SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{"--", "SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{}, 2, "zavi-view: missing file operand\n" + hint, ""},
        {{"SFNOD1.CLR", "SFNOD1.BBS"}, 2, "zavi-view: extra operand 'SFNOD1.BBS'\n" + hint, ""},
        {{"--colour", "SFNOD1.CLR"}, 2, "zavi-view: unrecognized option '--colour'\n" + hint, ""},
        {{"-nx", "SFNOD1.CLR"}, 2, "zavi-view: invalid option -- 'x'\n" + hint, ""},
        {{"missing.clr"},
         1,
         "zavi-view: cannot read 'missing.clr': it is missing, not a regular file, or not "
         "readable\n",
         ""},
        {{"."},
         1,
         "zavi-view: cannot read '.': it is missing, not a regular file, or not readable\n",
         ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            shown += " " + argument;
        }
        SCOPED_TRACE("zavi-view" + shown);
        ViewerRun run(false, false, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.diagnostics, c.diagnostics);
        EXPECT_EQ(run.platform.stdoutBytes.substr(0, c.outputStart.size()), c.outputStart);
        if (c.outputStart.empty()) {
            EXPECT_EQ(run.platform.stdoutBytes, "");
        }
    }
}

// A file is named on the command line as the system names it: a UTF-8 name,
// one with a character code page 437 lacks among them, is found as it stands.
TEST(RunViewer, AFileIsNamedAsTheSystemNamesIt) {
    for (const std::string name : {"b\xC3\xBClletin.CLR", "\xE2\x82\xAC board.CLR"}) {
        SCOPED_TRACE(name);
        FakePlatform platform;
        platform.terminal = false;
        platform.writeFile(name, "\x1B[1;33mpage one\r\n");
        std::string diagnostics;
        EXPECT_EQ(runViewer(platform, {name}, diagnostics), 0);
        EXPECT_EQ(diagnostics, "");
        EXPECT_EQ(platform.stdoutBytes, "\x1B[1;33mpage one\r\n\x1B[0m");
    }
}

}  // namespace
}  // namespace zavi::testing
