// The PC text screen drawn on an ANSI terminal, read back through a terminal
// emulator: attributes, windows, clipping, silence when standard output is
// no terminal, only what changed sent; and the same screen drawn in a
// console's text buffer, cell for cell as the terminal shows it.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/screen_checks.h"
#include "support/test_files.h"
#include "support/vt_screen.h"

namespace zavi {
namespace {

using testing::crlf;
using testing::Event;
using testing::FakeCellScreen;
using testing::FakePlatform;
using testing::sameScreen;
using testing::VtScreen;

TEST(TextScreenTest, DrawsTextInItsAttributesInsideWindows) {
    FakePlatform platform;
    TerminalScreen screen(platform);
    screen.resetWindow();
    screen.setNormalAttribute();
    screen.clearWindow();
    screen.setAttribute(0x1F);
    screen.moveTo(3, 2);
    screen.write("title");
    screen.setWindow(10, 5, 14, 5);
    screen.setAttribute(0x4B);
    screen.clearWindow();
    screen.write("cut at the edge");
    screen.setWindow(10, 5, 14, 5);
    screen.setAttribute(0xCF);
    screen.moveTo(2, 1);
    screen.write("X");
    screen.flush();

    VtScreen vt;
    vt.feed(platform.stdoutBytes);
    EXPECT_EQ(vt.rowText(2), "  title");
    EXPECT_EQ(vt.pcAttribute(2, 3), 0x1F);
    EXPECT_EQ(vt.pcAttribute(2, 7), 0x1F);
    EXPECT_EQ(vt.rowText(5), "         cXt a");
    EXPECT_EQ(vt.pcAttribute(5, 10), 0x4B);
    EXPECT_EQ(vt.pcAttribute(5, 11), 0xCF);
    EXPECT_EQ(vt.cell(5, 15).text, "");
    EXPECT_EQ(vt.cursorRow(), 5);
    EXPECT_EQ(vt.cursorColumn(), 12);
}

TEST(TextScreenTest, ClearingAWindowLeavesTheRestOfTheScreen) {
    FakePlatform platform;
    TerminalScreen screen(platform);
    screen.resetWindow();
    screen.moveTo(1, 3);
    screen.write("0123456789");
    screen.setWindow(3, 3, 5, 3);
    screen.setAttribute(0x47);
    screen.clearWindow();
    screen.flush();
    VtScreen vt;
    vt.feed(platform.stdoutBytes);
    EXPECT_EQ(vt.rowText(3), "01   56789");
    EXPECT_EQ(vt.pcAttribute(3, 4), 0x47);
}

TEST(TextScreenTest, CodePage437IsShownAsUnicodeOnUtf8Terminals) {
    FakePlatform platform;
    TerminalScreen screen(platform);
    screen.write("\xD6\xC4\xB7");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes.substr(platform.stdoutBytes.size() - 9), "╓─╖");

    FakePlatform plain;
    plain.utf8 = false;
    TerminalScreen raw(plain);
    raw.write("\xD6\xC4\xB7");
    raw.flush();
    EXPECT_EQ(plain.stdoutBytes.substr(plain.stdoutBytes.size() - 3), "\xD6\xC4\xB7");
}

TEST(TextScreenTest, WithoutATerminalOnlyStandardOutputTextsAreWritten) {
    FakePlatform platform;
    platform.terminal = false;
    TerminalScreen screen(platform);
    screen.resetWindow();
    screen.setAttribute(0x1F);
    screen.clearWindow();
    screen.write("screen only");
    screen.writeText("\nCannot open \x81 file.\n");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes, "\nCannot open ü file.\n");
    EXPECT_FALSE(screen.active());
}

TEST(TextScreenTest, AnUpdateSendsOnlyTheCellsItChangedAndNothingWhenNoneChanged) {
    FakePlatform platform;
    TerminalScreen screen(platform);
    screen.setWindow(10, 5, 40, 5);
    screen.setAttribute(0x4B);
    screen.clearWindow();
    screen.write("Reading ZAVI12.DAT.");
    screen.flush();
    platform.clearRecords();

    // The same pane drawn again: no write at all.
    screen.setWindow(10, 5, 40, 5);
    screen.setAttribute(0x4B);
    screen.clearWindow();
    screen.write("Reading ZAVI12.DAT.");
    screen.flush();
    EXPECT_TRUE(platform.eventsOf(Event::Kind::kStdout).empty());

    // A digit changes: the cursor goes there, then steps forward to where
    // the text ends; the colour is the one the terminal has.
    screen.clearWindow();
    screen.write("Reading ZAVI13.DAT.");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes, "\033[5;23H3\033[5C");

    // Changed cells a few apart go in one stretch, the ones between sent
    // again; farther apart, the cursor steps over those between.
    platform.clearRecords();
    screen.clearWindow();
    screen.write("Reading ZAVI14-DAT!");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes, "\033[5;23H4-DAT!");
    platform.clearRecords();
    screen.clearWindow();
    screen.write("Xeading ZAVI14-DAT!");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes, "\033[5;10HX\033[18C");

    // A colour is sent only where a cell's differs from the one before it.
    platform.clearRecords();
    screen.moveTo(1, 1);
    screen.setAttribute(0x1F);
    screen.write("Re");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes, "\033[5;10H\033[0;97;44mRe");
}

// A table of screens drawn both ways: on a terminal, read back through
// libvterm behind Linux's terminal driver, and in a text buffer of its own
// (the DOS console's). After every flush both show the same characters in
// the same attributes, and the cursor in the same place.
TEST(TextScreenTest, ATextBufferShowsAfterEveryFlushWhatTheTerminalShows) {
    struct Case {
        const char* name;
        std::function<void(TextScreen&)> draw;
    };
    const auto box = [](TextScreen& screen) {
        screen.resetWindow();
        screen.setNormalAttribute();
        screen.clearWindow();
        screen.setAttribute(0x47);
        screen.moveTo(1, 5);
        screen.write(" \xD6\xC4\xC4[ Progress ]\xC4\xC4\xB7 ");
        screen.flush();
    };
    const Case cases[] = {
        {"windows cleared and written in colours, cut at their edge",
         [&](TextScreen& screen) {
             box(screen);
             screen.setWindow(4, 6, 37, 6);
             screen.setAttribute(0x4B);
             screen.clearWindow();
             screen.write("Calculating file position, and more than fits");
             screen.flush();
             screen.clearWindow();
             screen.write("Reading...");
             screen.flush();
             screen.setWindow(43, 6, 80, 6);
             screen.setAttribute(0xCF);
             screen.clearWindow();
             screen.write("Done!");
             screen.flush();
         }},
        {"a text that wraps at the right edge and goes on below",
         [&](TextScreen& screen) {
             box(screen);
             screen.moveTo(70, 8);
             screen.writeText("Cannot open C:\\A\\VERY\\LONG\\PATH\\ZAVI7.DAT file.\nNext\n");
             screen.flush();
         }},
        {"a line of exactly 80 characters and its line end",
         [&](TextScreen& screen) {
             box(screen);
             screen.moveTo(1, 9);
             screen.writeText(std::string(80, 'x') + "\n" + "after");
             screen.flush();
             screen.setWindow(4, 6, 37, 6);
             screen.clearWindow();
             screen.flush();
         }},
        {"a write into the last column, and a text after it",
         [&](TextScreen& screen) {
             box(screen);
             screen.setWindow(75, 3, 80, 3);
             screen.setAttribute(0x1F);
             screen.write("edge!!");
             screen.flush();
             screen.writeText("next line");
             screen.flush();
         }},
        {"texts that scroll the screen up, box and all",
         [&](TextScreen& screen) {
             box(screen);
             screen.resetWindow();
             screen.moveTo(1, 22);
             screen.writeText("one\ntwo\nthree\nfour\nfive\nsix\n");
             screen.flush();
             screen.setWindow(4, 6, 37, 6);
             screen.setAttribute(0x4B);
             screen.clearWindow();
             screen.write("drawn after the scroll");
             screen.flush();
         }},
        {"control bytes and a bell in a text",
         [&](TextScreen& screen) {
             box(screen);
             screen.moveTo(1, 12);
             screen.writeText("a\tb\rc\x1B[2Jd\a\x7F\n");
             screen.flush();
         }},
        {"the whole screen cleared in a colour",
         [&](TextScreen& screen) {
             box(screen);
             screen.resetWindow();
             screen.setAttribute(0x1F);
             screen.clearWindow();
             screen.write("blue");
             screen.flush();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform onTerminal;
        FakePlatform withCells;
        withCells.consoleCells = true;
        {
            TerminalScreen terminal(onTerminal);
            CellBufferScreen cells(withCells.cells);
            c.draw(terminal);
            c.draw(cells);
        }
        const std::vector<Event> writes = onTerminal.eventsOf(Event::Kind::kStdout);
        const std::vector<FakeCellScreen::Frame>& frames = withCells.cells.frames;
        ASSERT_EQ(writes.size(), frames.size());
        EXPECT_TRUE(withCells.stdoutBytes.empty());
        VtScreen vt;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            SCOPED_TRACE("after flush " + std::to_string(i + 1));
            vt.feed(crlf(writes[i].bytes));
            ASSERT_TRUE(sameScreen(frames[i], vt));
        }
        EXPECT_EQ(withCells.cells.bells,
                  std::string(c.name).find("bell") != std::string::npos ? 1 : 0);
    }
}

}  // namespace
}  // namespace zavi
