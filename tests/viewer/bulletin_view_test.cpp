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

// One row of the table that both the whole-text and the stream test run: the bulletin's bytes,
// whether the terminal takes UTF-8, and the output expected, cut where the viewer would pause.
struct PiecesCase {
    std::string name;
    std::string bulletin;
    bool utf8;
    std::vector<std::string> pieces;
};

// Literals are split after some escapes because a hex escape swallows the hex digits that follow:
// "\x0C" and "A" written together would be one number. Pause codes are in no piece:
// "one\r\n\x10two\r\n\x10\r\n" gives three pieces, the last just "\r\n". In the rows where a
// sequence loses its escape, the rest of it stays as plain text.
const std::vector<PiecesCase> kPiecesCases = {
    {"code page 437 as UTF-8",
     "\xCD\xCD \xF0 \xFE\r\n",
     true,
     {"\xE2\x95\x90\xE2\x95\x90 \xE2\x89\xA1 \xE2\x96\xA0\r\n"}},
    {"code page 437 kept for a terminal without UTF-8", "\xCD\xF0\r\n", false, {"\xCD\xF0\r\n"}},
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
    {"a sequence too long for a bulletin loses its escape",
     "x\x1B[" + std::string(30, '1') + "my",
     true,
     {"x[" + std::string(30, '1') + "my"}},
    {"a sequence broken by another byte loses its escape", "x\x1B[1;\x01m", true, {"x[1;m"}},
    {"an escape in a title string does not end it",
     "a\x1B]0;x\x1Bq\x07"
     "b",
     true,
     {"ab"}},
};

// Both character sets are static, so the reference stays valid for as long as a stream may use it.
const TerminalCharset& charsetOf(const PiecesCase& c) {
    static const TerminalCharset utf8 = TerminalCharset::utf8();
    static const TerminalCharset codePage = TerminalCharset::codePage437();
    return c.utf8 ? utf8 : codePage;
}

TEST(TerminalPieces, BulletinBytesBecomeTerminalOutput) {
    for (const PiecesCase& c : kPiecesCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalPieces(c.bulletin, charsetOf(c)), c.pieces);
    }
}

// The file is read in pieces: wherever a piece ends, inside a sequence, a
// title string or a UTF-8 character to be, the output is the same.
TEST(BulletinStream, WhereverTheReadsCutTheBulletinTheOutputIsTheSame) {
    for (const PiecesCase& c : kPiecesCases) {
        // Size 1 cuts between all bytes; the largest size hands the bulletin over in one read, as
        // the test above does.
        for (std::size_t size = 1; size <= c.bulletin.size(); ++size) {
            SCOPED_TRACE(c.name + ", reads of " + std::to_string(size));
            BulletinStream stream(charsetOf(c));
            // Starts with one empty piece because convert() appends to the last one, and a
            // bulletin without pauses must still give a piece.
            std::vector<std::string> pieces(1);
            for (std::size_t at = 0; at < c.bulletin.size() && !stream.ended(); at += size) {
                std::string_view input = std::string_view(c.bulletin).substr(at, size);
                while (!input.empty() && !stream.ended()) {
                    bool paused = false;
                    // convert() returns how many bytes it took, which may be fewer than it was
                    // given when a pause code comes first; the loop then offers it the rest. It
                    // has to take at least one byte unless the stream has ended, or this loop
                    // would not finish.
                    input.remove_prefix(stream.convert(input, pieces.back(), paused));
                    if (paused) {
                        pieces.emplace_back();
                    }
                }
            }
            // Bytes held back at the end come out here. In "x\x1B[1;3" an "m" could still follow,
            // so not until now is it settled that the escape goes and "[1;3" is shown.
            stream.finish(pieces.back());
            EXPECT_EQ(pieces, c.pieces);
        }
    }
}

// Runs the viewer once inside the constructor, so the keyboard, screen and keys have to be given
// as arguments; afterwards a test reads the exit code and what the fake platform recorded.
struct ViewerRun {
    ViewerRun(bool keyboard, bool screen, const std::vector<std::string>& arguments,
              std::string keys = "") {
        platform.keyboardIsTerminal = keyboard;
        platform.terminal = screen;
        platform.keys = std::move(keys);
        // The escape sequence sets bold yellow and nothing in the file resets it, so the tests can
        // see that the viewer adds the closing "\x1B[0m". The 0x10 between the pages is the pause.
        platform.writeFile("SFNOD1.CLR", "\x1B[1;33mpage one\r\n\x10page two\r\n");
        exitCode = runViewer(platform, arguments);
    }
    FakePlatform platform;
    int exitCode = -1;
};

// ESC 7 saves the cursor and the colours before the prompt is written in the terminal's default
// colours.
const std::string kPrompt =
    "\x1B"
    "7\x1B[0m-- press a key --";
// The first ESC 8 goes back to where the prompt began. The reset then makes ESC [K erase with the
// default background, and the second ESC 8 brings back the colours that the reset took away, so
// page two goes on in bold yellow.
const std::string kAfterPrompt =
    "\x1B"
    "8\x1B[0m\x1B[K\x1B"
    "8";

// The first run has both a keyboard and a screen, and asks for the file in lower case although it
// is stored in upper case. The later runs lack one of the two, or turn pauses off by option.
TEST(ViewBulletin, APauseWaitsForAKeyOnlyWithAKeyboardAndAScreen) {
    ViewerRun waiting(true, true, {"sfnod1.clr"}, "x");
    EXPECT_EQ(waiting.exitCode, 0);
    EXPECT_EQ(waiting.platform.stdoutBytes,
              "\x1B[1;33mpage one\r\n" + kPrompt + kAfterPrompt + "page two\r\n\x1B[0m");
    // -1 means that the fake has no key left, so the "x" was used up by the pause.
    EXPECT_EQ(waiting.platform.readByte(), -1) << "the key was not read";
    EXPECT_FALSE(waiting.platform.keyInputActive);
    EXPECT_EQ(waiting.platform.restoreSequence, "\x1B[0m");

    // Without a pause the 0x10 leaves no trace and the pages follow each other directly.
    const std::string straight = "\x1B[1;33mpage one\r\npage two\r\n\x1B[0m";
    for (auto [keyboard, screen] : {std::pair{false, true}, {true, false}, {false, false}}) {
        SCOPED_TRACE(std::string("keyboard ") + (keyboard ? "yes" : "no") + ", screen " +
                     (screen ? "yes" : "no"));
        ViewerRun run(keyboard, screen, {"SFNOD1.CLR"}, "x");
        EXPECT_EQ(run.platform.stdoutBytes, straight);
        // The key is still waiting, which shows that the viewer did not take input it had no use
        // for.
        EXPECT_EQ(run.platform.readByte(), 'x') << "a key was read without a pause";
    }
    // Both forms of the option win even where a pause would be possible.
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
    // Ends the messages for usage errors, which exit with 2; a file that cannot be read exits with
    // 1 and has no hint.
    const std::string hint = "Try 'zavi-view --help' for more information.\n";
    // Some rows fix an order: "--help" ends the parsing before "--bogus" is judged, "-n" counts
    // even after the file, and after "--" it is a file name, so that it fails with 1 and not 2.
    const std::vector<Case> cases = {
        {{"--help"}, 0, "", "Usage: zavi-view [OPTION]... FILE\n"},
        {{"--version"}, 0, "", "zavi-view (zavi) "},
        {{"SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{"--", "SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{}, 2, "zavi-view: missing file operand\n" + hint, ""},
        {{"SFNOD1.CLR", "SFNOD1.BBS"}, 2, "zavi-view: extra operand 'SFNOD1.BBS'\n" + hint, ""},
        {{"--colour", "SFNOD1.CLR"}, 2, "zavi-view: unrecognized option '--colour'\n" + hint, ""},
        {{"-nx", "SFNOD1.CLR"}, 2, "zavi-view: invalid option -- 'x'\n" + hint, ""},
        {{"--no-pause=yes", "SFNOD1.CLR"},
         2,
         "zavi-view: option '--no-pause' doesn't allow an argument\n" + hint,
         ""},
        {{"SFNOD1.CLR", "-n"}, 0, "", "\x1B[1;33mpage one"},
        {{"--help", "--bogus"}, 0, "", "Usage: zavi-view [OPTION]... FILE\n"},
        {{"--", "-n"}, 1, "zavi-view: cannot read '-n': No such file or directory\n", ""},
        {{"--charset=cp437", "SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{"--charset", "UTF-8", "SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{"--charset=locale", "SFNOD1.CLR"}, 0, "", "\x1B[1;33mpage one"},
        {{"--charset=latin1", "SFNOD1.CLR"},
         2,
         "zavi-view: invalid character set 'latin1' for --charset: locale, utf-8, cp437 or "
         "ascii\n" +
             hint,
         ""},
        {{"SFNOD1.CLR", "--charset"},
         2,
         "zavi-view: option '--charset' requires an argument\n" + hint,
         ""},
        {{"missing.clr"},
         1,
         "zavi-view: cannot read 'missing.clr': No such file or directory\n",
         ""},
        {{"."}, 1, "zavi-view: cannot read '.': Not a regular file\n", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            shown += " " + argument;
        }
        SCOPED_TRACE("zavi-view" + shown);
        // No keyboard and no screen, so the pause in the file does not add a prompt to the output.
        ViewerRun run(false, false, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.platform.standardError, c.diagnostics);
        // Just the start is compared, which keeps the rest of the help and version texts out of
        // this table.
        EXPECT_EQ(run.platform.stdoutBytes.substr(0, c.outputStart.size()), c.outputStart);
        // An empty start matches any output, so these rows need a check of their own that nothing
        // was written.
        if (c.outputStart.empty()) {
            EXPECT_EQ(run.platform.stdoutBytes, "");
        }
    }
}

// --charset=cp437 is for a terminal that shows code page 437 itself: its
// letters 0x80 to 0x9F pass as they are, while the file's control strings
// and control bytes are dropped as for any terminal. Without it, the
// terminal's character set is the platform's.
TEST(RunViewer, TheCharacterSetIsTheLocalesOrTheOneAskedFor) {
    struct Case {
        std::vector<std::string> options;
        bool utf8Terminal;
        std::string shown;
    };
    // The first two rows set the platform to the opposite of the option, so they pass only if the
    // option wins; the third has no option and follows the platform. In code page 437 0x9B is the
    // cent sign, which becomes C2 A2 in UTF-8, and 0xCD is a double line, which becomes E2 95 90,
    // or "-" in ASCII. ASCII shows "?" for the three currency signs.
    const std::vector<Case> cases = {
        {{"--charset=cp437"},
         true,
         "Bob\x9B"
         "6n\x9D"
         "0;pwned\x9C \xCD|"},
        {{"--charset=utf-8"},
         false,
         "Bob\xC2\xA2"
         "6n\xC2\xA5"
         "0;pwned\xC2\xA3 \xE2\x95\x90|"},
        {{},
         true,
         "Bob\xC2\xA2"
         "6n\xC2\xA5"
         "0;pwned\xC2\xA3 \xE2\x95\x90|"},
        {{"--charset=ASCII"}, true, "Bob?6n?0;pwned? -|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "the platform's" : c.options[0]);
        FakePlatform platform;
        platform.terminal = false;
        platform.utf8 = c.utf8Terminal;
        // After 0xCD come a title string and the control bytes 0x01 and 0x7F, which no row expects
        // to see. The final "|" shows that the text after them is still reached.
        platform.writeFile("SFNOD1.BBS",
                           "Bob\x9B"
                           "6n\x9D"
                           "0;pwned\x9C \xCD\x1B]0;X\x07\x01\x7F|");
        std::vector<std::string> arguments = c.options;
        arguments.push_back("SFNOD1.BBS");
        EXPECT_EQ(runViewer(platform, arguments), 0);
        EXPECT_EQ(platform.stdoutBytes, c.shown + "\x1B[0m");
    }
}

// A read that fails part way ends the bulletin there: what came before it
// is shown and left in the terminal's own colours, and the failure is told.
TEST(RunViewer, AReadThatFailsPartWayIsToldAfterWhatWasShown) {
    FakePlatform platform;
    platform.terminal = false;
    platform.writeFile("SFNOD1.BBS", std::string(20000, 'a') + std::string(20000, 'b'));
    // Byte 30000 lies within the "b" half, so the whole "a" half can be read before the failure.
    platform.readPlans["SFNOD1.BBS"] = ReadPlan{.failingByte = 30000};
    EXPECT_EQ(runViewer(platform, {"SFNOD1.BBS"}), 1);
    EXPECT_EQ(platform.standardError,
              "zavi-view: cannot read 'SFNOD1.BBS' to its end: Input/output error; it was shown up "
              "to there\n");
    const std::string& shown = platform.stdoutBytes;
    EXPECT_TRUE(shown.starts_with(std::string(20000, 'a'))) << shown.size();
    // How many "b" are shown depends on the size of the reads, so the test sets bounds: all 20000
    // "a" at the start, and fewer than 30000 bytes in total, the closing reset included.
    EXPECT_LT(shown.size(), 30000u);
    EXPECT_TRUE(shown.ends_with("\x1B[0m"));
}

// A file is named on the command line as the system names it: a UTF-8 name,
// one with a character code page 437 lacks among them, is found as it stands.
TEST(RunViewer, AFileIsNamedAsTheSystemNamesIt) {
    // The first name holds a u with diaeresis, which code page 437 has; the second holds the euro
    // sign, which it lacks, so a name converted through that code page could not be found.
    for (const std::string name : {"b\xC3\xBClletin.CLR", "\xE2\x82\xAC board.CLR"}) {
        SCOPED_TRACE(name);
        FakePlatform platform;
        platform.terminal = false;
        platform.writeFile(name, "\x1B[1;33mpage one\r\n");
        EXPECT_EQ(runViewer(platform, {name}), 0);
        EXPECT_EQ(platform.standardError, "");
        EXPECT_EQ(platform.stdoutBytes, "\x1B[1;33mpage one\r\n\x1B[0m");
    }
}

}  // namespace
}  // namespace zavi::testing
