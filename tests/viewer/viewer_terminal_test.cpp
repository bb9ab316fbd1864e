// The real zavi-view in a pseudo-terminal read back through libvterm, and
// without a terminal: what a caller would see of a bulletin, the pause and
// its key, the colours at the end, and a file it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/other_user.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/screen_checks.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "support/test_locales.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class ViewerTerminalTest : public ::testing::Test {
  protected:
    fs::path bulletin(const std::string& bytes) {
        fs::path path = root_ / "SFNOD1.CLR";
        writeFileBytes(path, bytes);
        return path;
    }

    void view(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {}) {
        SessionOptions options;
        options.argv = {builtProgram("zavi-view").string()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = root_.string();
        options.environment = environment;
        session_ = std::make_unique<TerminalSession>(options);
    }

    const VtScreen& screen() const { return session_->screen(); }

    ScratchDirectory scratch_{"zavi-view-"};
    const fs::path& root_ = scratch_.path();
    std::unique_ptr<TerminalSession> session_;
};

TEST_F(ViewerTerminalTest, ShowsCodePage437InColourAndEndsInTheTerminalsColours) {
    view({bulletin("\x03\x1B[1;33m\xCD\xCD \xF0 Title \xF0\r\n"
                   "\x1B[0;36mcyan \x1B[1;31;5mblink\r\n")
              .string()});
    ASSERT_EQ(session_->waitForExit(), 0);
    EXPECT_EQ(screen().rowText(1), "══ ≡ Title ≡");
    EXPECT_TRUE(rowAttribute(screen(), 1, 1, 12, 0x0E));
    EXPECT_EQ(screen().rowText(2), "cyan blink");
    EXPECT_TRUE(rowAttribute(screen(), 2, 1, 5, 0x03));
    EXPECT_TRUE(rowAttribute(screen(), 2, 6, 10, 0x8C));
    EXPECT_EQ(screen().penPcAttribute(), 0x07) << "colours not reset at the end";
}

// A caller's name may hold any byte of code page 437. 0x9B, 0x9D and 0x9C
// are letters there (¢ ¥ £), but C1 controls to a terminal that takes them
// as they are: a CSI that asks for the cursor position, whose answer the
// terminal would type into the input, and a window title. A UTF-8 locale's
// terminal is sent UTF-8; any other's, the C and POSIX locales (a fresh
// machine where LANG is unset) and a Latin-1 one among them, ASCII alone,
// since one that is not in UTF-8 mode takes UTF-8's bytes 0x80 to 0xBF for
// such controls too. --charset and ZAVI_CHARSET choose otherwise.
TEST_F(ViewerTerminalTest, TheTerminalIsSentWhatItsLocaleShowsAndNoByteActsAsAControl) {
    const std::string file = bulletin(
                                 " Bob\x9B"
                                 "6n\x9D"
                                 "0;pwned\x9C \xCD\xCD\r\n")
                                 .string();
    struct Case {
        std::string name;
        std::vector<std::string> options;
        std::vector<std::string> environment;
        bool utf8;
    };
    const std::vector<std::string> unset = {"LANG", "LC_ALL", "LC_CTYPE"};
    std::vector<Case> cases = {
        {"C, nothing set", {}, unset, false},
        {"POSIX", {}, {"LC_ALL=POSIX"}, false},
        {"C.UTF-8", {}, {"LC_ALL=C.UTF-8"}, true},
        {"C with --charset=utf-8", {"--charset=utf-8"}, unset, true},
        {"C with ZAVI_CHARSET=utf-8",
         {},
         {"LANG", "LC_CTYPE", "LC_ALL=C", "ZAVI_CHARSET=utf-8"},
         true},
        {"C.UTF-8 with ZAVI_CHARSET=ascii", {}, {"LC_ALL=C.UTF-8", "ZAVI_CHARSET=ascii"}, false},
        {"C.UTF-8 with --charset=ascii", {"--charset=ascii"}, {"LC_ALL=C.UTF-8"}, false},
    };
    std::string why;
    const std::optional<TestLocale> latin1 = latin1Locale(why);
    if (latin1) {
        cases.push_back({latin1->name, {}, latin1->environment, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(file);
        view(arguments, c.environment);
        ASSERT_EQ(session_->waitForExit(), 0);
        if (c.utf8) {
            EXPECT_EQ(screen().rowText(1), " Bob¢6n¥0;pwned£ ══");
            EXPECT_TRUE(noC1Control(session_->output()));
        } else {
            EXPECT_EQ(screen().rowText(1), " Bob?6n?0;pwned? --");
            EXPECT_TRUE(onlyAscii(session_->output()));
        }
    }
    if (!latin1) {
        GTEST_SKIP() << "the Latin-1 case: " << why;
    }
}

TEST_F(ViewerTerminalTest, TheClearCodeClearsWhatWasShownBefore) {
    view({bulletin("old text\r\nmore old text\r\n\x0Cnew text\r\n").string()});
    ASSERT_EQ(session_->waitForExit(), 0);
    EXPECT_FALSE(screen().contains("old text")) << screen().screenText();
    EXPECT_EQ(screen().rowText(1), "new text");
}

TEST_F(ViewerTerminalTest, APauseShowsThePromptAndWaitsForAKey) {
    view({bulletin("\x1B[1;32mpage one\r\n\x10\x1B[1;34mpage two\r\n").string()});
    ASSERT_TRUE(session_->waitForText("-- press a key --")) << screen().screenText();
    session_->settle(milliseconds(300));
    EXPECT_FALSE(session_->exited()) << "did not wait for a key";
    EXPECT_FALSE(screen().contains("page two"));
    EXPECT_TRUE(rowAttribute(screen(), 2, 1, 17, 0x07)) << "prompt not in the terminal's colours";

    session_->send("x");
    ASSERT_EQ(session_->waitForExit(), 0);
    EXPECT_EQ(screen().rowText(1), "page one");
    EXPECT_EQ(screen().rowText(2), "page two") << "the prompt was not erased";
    EXPECT_TRUE(rowAttribute(screen(), 2, 1, 8, 0x09)) << "the bulletin's colours were lost";
    EXPECT_EQ(screen().penPcAttribute(), 0x07);
}

TEST_F(ViewerTerminalTest, WithoutAKeyboardOrWithNoPauseItGoesStraightOn) {
    const fs::path file = bulletin("one\r\n\x10two\r\n\x10\r\n");
    ProgramOutcome piped =
        runProgram({.argv = {builtProgram("zavi-view").string(), file.string()}});
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.output, "one\r\ntwo\r\n\r\n\x1B[0m");
    EXPECT_EQ(piped.errors, "");

    view({"--no-pause", file.string()});
    ASSERT_EQ(session_->waitForExit(milliseconds(5000)), 0) << "waited for a key";
    EXPECT_FALSE(screen().contains("press a key"));
}

TEST_F(ViewerTerminalTest, AFileItCannotReadIsRefusedOnStandardError) {
    struct Case {
        std::string name;
        std::string shown;  // in the message
        std::string reason;
    };
    // A name that would set the window title and ask for the cursor
    // position is quoted with its control bytes as stand-ins.
    const std::string missing = "No such file or directory";
    const std::vector<Case> cases = {{"missing.clr", "missing.clr", missing},
                                     {"a-directory", "a-directory", "Not a regular file"},
                                     {"t\x1B]0;X\x07-\x9B"
                                      "6n.clr",
                                      "t?]0;X?-?6n.clr", missing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        fs::create_directories(root_ / "a-directory");
        const std::string path = (root_ / c.name).string();
        ProgramOutcome result = runProgram({.argv = {builtProgram("zavi-view").string(), path}});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "zavi-view: cannot read '" + (root_ / c.shown).string() +
                                     "': " + c.reason + "\n");
    }
}

// Run by root on a board's display directory that its user owns, the
// user's link to root's file is not followed: not a byte of that file is
// shown, and the message names the link and whose file it leads to.
TEST_F(ViewerTerminalTest, TheBoardUsersLinkToRootsFileIsNotFollowed) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    makeDirectoryOf(0, 0, 0700, root_ / "private");
    makeFileOf(0, 0, 0600, root_ / "private/secret", "SECRET");
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, root_ / "display");
    makeLinkOf(kOtherUser, kOtherGroup, root_ / "private/secret", root_ / "display/SFNOD1.CLR");
    const std::string path = (root_ / "display/SFNOD1.CLR").string();
    const ProgramOutcome result = runProgram({.argv = {builtProgram("zavi-view").string(), path}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "zavi-view: cannot read '" + path +
                  "': " + foreignLinkText(root_ / "display/SFNOD1.CLR", kOtherUser, 0) + "\n");
}

// The demo's board, written by the real generator, shown as a caller sees it.
TEST_F(ViewerTerminalTest, ShowsTheDemoBoardsBulletins) {
    ProgramOutcome made =
        runProgram({.argv = {builtProgram("make_board").string(), "--root", root_.string(),
                             "--nodes", "8", "--callers", "1,2,4,5,7", "--demo"}});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    installCopy(builtProgram("zavi"), root_ / "bin" / "zavi");
    ASSERT_EQ(runProgram({.argv = {(root_ / "bin" / "zavi").string()},
                          .workingDirectory = (root_ / "host").string()})
                  .exitCode,
              0);

    for (const char* name : {"SFNOD1.CLR", "SFNOD1.BBS"}) {
        SCOPED_TRACE(name);
        view({(root_ / "display" / name).string()});
        ASSERT_EQ(session_->waitForExit(), 0);
        int header = 0;
        for (int row = 1; row <= screen().rows() && header == 0; ++row) {
            if (screen().rowText(row).find("Who is logged on") != std::string::npos) {
                header = row;
            }
        }
        ASSERT_NE(header, 0) << screen().screenText();
        EXPECT_EQ(screen().rowText(header + 1), repeat("═", 79));
        EXPECT_NE(screen().rowText(header + 2).find("Caller"), std::string::npos);
        EXPECT_NE(screen().screenText().find("■ ZAVI v1.01e ■"), std::string::npos);
        if (std::string(name) == "SFNOD1.CLR") {
            // The title in the configuration's first colour, 1;33.
            int column = 1;
            while (column < screen().columns() && screen().cell(header, column).text != "W") {
                ++column;
            }
            EXPECT_EQ(screen().pcAttribute(header, column), 0x0E);
        }
    }
}

}  // namespace
}  // namespace zavi::testing
