// The one interpreter of SGR sequences (ESC [ ... m), as an ANSI console
// driver applies them to the PC's colours: the DOS console's cell grid
// (cell_terminal.h) draws with it, and the web page (web/vga_colours.h)
// colours the bulletin's cells with it.
//
//   0 or empty   everything back to the normal state
//   1, 22        bright on, off             5 or 6, 25   blink on, off
//   7, 27        reverse on, off            8, 28        concealed on, off
//   30-37, 39    foreground, the normal one
//   90-97        bright foreground (PC colours 8 to 15, whatever 22 says)
//   40-47, 49    background, the normal one
//   100-107      background (the PC's eight)
// Other numbers are ignored.
#pragma once

#include <cstdint>
#include <string_view>

namespace zavi {

// A terminal's own colours before any sequence: light grey on black.
inline constexpr int kDefaultForeground = 7;
inline constexpr int kDefaultBackground = 0;

// What the SGR sequences so far have set, as a terminal keeps it: each
// sequence changes only what its parameters name, the rest holds.
struct SgrState {
    int foreground = kDefaultForeground;  // PC colour 0 to 15, before brightness
    int background = kDefaultBackground;  // PC colour 0 to 7
    bool bright = false;
    bool blink = false;
    bool reverse = false;
    bool concealed = false;

    bool operator==(const SgrState&) const = default;
};

// The state of a PC attribute byte (low nibble foreground, bits 4 to 6
// background, bit 7 blink), as a console's normal attribute.
SgrState sgrStateOf(std::uint8_t attribute);

// Applies the parameters of one SGR sequence, such as "1;33"; `normal` is
// what 0, 39 and 49 return to. A text that is not decimal numbers separated
// by ";" is no SGR sequence at all: the state stays as it was and the result
// is false.
bool applySgr(SgrState& state, std::string_view parameters, const SgrState& normal = SgrState{});

// What a cell in that state shows.
struct ShownColours {
    int foreground = kDefaultForeground;  // 0 to 15: brightness makes 0 to 7 into 8 to 15
    int background = kDefaultBackground;  // 0 to 7
    bool blink = false;

    bool operator==(const ShownColours&) const = default;
};

// Reverse swaps the two colours (brightness stays with the foreground);
// concealed text is shown in its background colour.
ShownColours shownColours(const SgrState& state);

// The PC attribute byte of what a cell shows.
std::uint8_t pcAttributeOf(const ShownColours& shown);

}  // namespace zavi
