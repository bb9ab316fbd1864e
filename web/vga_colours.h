// The colours of the colour bulletin as a caller's screen showed them: the
// SGR sequences of the bulletin (ZAVI.CFG's colour codes among them) as an
// ANSI console driver applies them, and the 16 colours of the VGA text
// screen those states come out in.
#pragma once

#include <string>
#include <string_view>

namespace zavi {

inline constexpr int kVgaColourCount = 16;
inline constexpr int kDefaultForeground = 7;  // light grey
inline constexpr int kDefaultBackground = 0;  // black

// The colour `colour` (0 to 15) of the VGA text palette as "#RRGGBB".
std::string_view vgaColourHex(int colour);

// The least contrast with black that text needs (WCAG 2, level AA).
inline constexpr double kLeastTextContrast = 4.5;

// The contrast ratio of the colour "#RRGGBB" with black, by WCAG 2's
// relative luminance: from 1 (black itself) to 21 (white).
double contrastWithBlack(std::string_view hex);

// The colour `colour` (0 to 15) for a reader who asked for more contrast:
// as it is when its contrast with black is at least kLeastTextContrast,
// otherwise mixed with white, as little as it takes to reach that.
std::string liftedColourHex(int colour);

// What the SGR sequences so far have set, as a terminal keeps it: each
// sequence changes only what its parameters name, the rest holds.
struct SgrState {
    int foreground = kDefaultForeground;  // VGA colour 0 to 7, before brightness
    int background = kDefaultBackground;  // VGA colour 0 to 7
    bool bright = false;                  // 1 (and the bright colours 90 to 97)
    bool blink = false;                   // 5 or 6
    bool reverse = false;                 // 7
    bool concealed = false;               // 8

    bool operator==(const SgrState&) const = default;
};

// Applies the parameters of one SGR sequence, such as "1;33": 0 (or an
// empty parameter) resets everything; 1, 5, 6, 7 and 8 set, 22, 25, 27 and
// 28 clear brightness, blink, reverse and concealment; 30 to 37 and 39 the
// foreground, 40 to 47 and 49 the background, 90 to 97 a bright foreground.
// Other numbers are ignored. A text that is not decimal numbers separated by
// ";" is no SGR sequence at all: the state stays as it was and the result is
// false.
bool applySgr(SgrState& state, std::string_view parameters);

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

}  // namespace zavi
