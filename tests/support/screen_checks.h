// Checks on a screen read back through VtScreen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/dosbox.h"
#include "support/fake_platform.h"
#include "support/vt_screen.h"

namespace zavi::testing {

// The DOS text screen shows, cell by cell, the characters (code page 437)
// and the PC attributes of the terminal's screen, and its cursor stands
// where the terminal's does; the first cell that differs is named.
::testing::AssertionResult sameScreen(const DosScreen& dos, const VtScreen& terminal);
// So for a frame of the double's text buffer (FakeCellScreen).
::testing::AssertionResult sameScreen(const FakeCellScreen::Frame& frame, const VtScreen& terminal);

// Columns first..last of a row all show `attribute`; the first one that does
// not is named.
::testing::AssertionResult rowAttribute(const VtScreen& screen, int row, int first, int last,
                                        int attribute);

// Output for a terminal holds no C1 control: no code point U+0080 to U+009F
// in its UTF-8, and no byte 0x80 to 0x9F outside a well-formed UTF-8
// sequence, which a terminal that is not in UTF-8 would take as one (0x9B a
// CSI, 0x9D a title string). The first one found is named.
::testing::AssertionResult noC1Control(std::string_view output);

// What the generator's progress screen shows in its two panes, row 6:
// columns 4 to 37 (the step pane) and 43 to 77 (the node pane), each
// without its trailing blanks.
struct Panes {
    std::string step;
    std::string node;
    bool operator==(const Panes&) const = default;
};
Panes panesOf(const VtScreen& screen);
// The panes after each of `writes`, fed in order to one terminal behind
// Linux's terminal driver (each line feed after a carriage return).
std::vector<Panes> panesAfterEach(const std::vector<std::string>& writes);
void PrintTo(const Panes& panes, std::ostream* out);
// Output for a terminal holds no byte 0x80 to 0xFF: ASCII alone, as a
// terminal in a locale that is not UTF-8 is sent. The first one is named.
::testing::AssertionResult onlyAscii(std::string_view output);

}  // namespace zavi::testing
