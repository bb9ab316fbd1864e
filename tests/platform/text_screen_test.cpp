// The PC text screen drawn on an ANSI terminal, read back through a terminal
// emulator: attributes, windows, clipping, and silence when standard output
// is no terminal.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/vt_screen.h"

namespace zavi {
namespace {

using testing::FakePlatform;
using testing::VtScreen;

TEST(TextScreenTest, DrawsTextInItsAttributesInsideWindows) {
    FakePlatform platform;
    TextScreen screen(platform);
    screen.resetWindow();
    screen.setNormalAttribute();
    screen.clearWindow();
    screen.setAttribute(0x1F);
    screen.moveTo(3, 2);
    screen.write("title");
    // The arguments are left, top, right and bottom, counted from 1, so this window is one row
    // high and five columns wide. Of the text written into it "cut a" fits and the rest is
    // dropped, not wrapped.
    screen.setWindow(10, 5, 14, 5);
    screen.setAttribute(0x4B);
    screen.clearWindow();
    screen.write("cut at the edge");
    screen.setWindow(10, 5, 14, 5);
    screen.setAttribute(0xCF);
    // Positions count from the window's corner: column 2 of a window that starts at 10 is screen
    // column 11, where the X replaces the "u".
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
    TextScreen screen(platform);
    screen.resetWindow();
    screen.moveTo(1, 3);
    screen.write("0123456789");
    // Columns 3 to 5 hold "234"; clearing turns just those into blanks in the window's attribute.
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
    TextScreen screen(platform);
    screen.write("\xD6\xC4\xB7");
    screen.flush();
    // Only the end is compared, as other output may come before it. Each box character takes three
    // bytes in UTF-8, nine in all.
    EXPECT_EQ(platform.stdoutBytes.substr(platform.stdoutBytes.size() - 9), "╓─╖");

    FakePlatform plain;
    plain.utf8 = false;
    TextScreen raw(plain);
    raw.write("\xD6\xC4\xB7");
    raw.flush();
    EXPECT_EQ(plain.stdoutBytes.substr(plain.stdoutBytes.size() - 3), "\xD6\xC4\xB7");
}

TEST(TextScreenTest, WithoutATerminalOnlyStandardOutputTextsAreWritten) {
    FakePlatform platform;
    platform.terminal = false;
    TextScreen screen(platform);
    screen.resetWindow();
    screen.setAttribute(0x1F);
    screen.clearWindow();
    screen.write("screen only");
    // Unlike write, writeText is for standard output itself, so it gets through without a
    // terminal, still converted: 0x81 becomes ü.
    screen.writeText("\nCannot open \x81 file.\n");
    screen.flush();
    EXPECT_EQ(platform.stdoutBytes, "\nCannot open ü file.\n");
    EXPECT_FALSE(screen.active());
}

}  // namespace
}  // namespace zavi
