// The ANSI terminal sequences both programs write, named once: what ANSI.SYS
// understood on DOS and any VT-style terminal understands today.
//
//   ESC [ row ; column H    cursor placement (1-based, whole screen)
//   ESC [ count C           cursor forward
//   ESC [ code m            select graphic rendition: colours, bright, blink
//   ESC [ 2 J, ESC [ J      clearing the screen, clearing to its end
//   ESC [ K                 clearing to the end of the line
//   ESC [ top ; bottom r    scroll region; ESC [ r the whole screen again
//   ESC 7, ESC 8            saving and restoring the cursor
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavi::ansi {

inline constexpr std::string_view kHome = "\033[H";
inline constexpr std::string_view kClearScreen = "\033[2J";
inline constexpr std::string_view kClearToEnd = "\033[J";
inline constexpr std::string_view kClearLineToEnd = "\033[K";
inline constexpr std::string_view kWholeScreenScrolls = "\033[r";
inline constexpr std::string_view kSaveCursor = "\0337";
inline constexpr std::string_view kRestoreCursor = "\0338";

// Colour codes: the parameter texts of SGR sequences.
inline constexpr std::string_view kResetCode = "0";
inline constexpr std::string_view kBrightWhiteCode = "1;37";
inline constexpr std::string_view kBlinkingBrightRedCode = "1;31;5";
// The terminal's own colours again.
inline constexpr std::string_view kReset = "\033[0m";

std::string cursorTo(int row, int column);
std::string cursorForward(int count);
std::string scrollRegion(int top, int bottom);

// The SGR sequence of a colour code such as "1;33".
std::string sgr(std::string_view code);

// `text` in the colour `code`, then the terminal's own colours again.
std::string coloured(std::string_view code, std::string_view text);

// `text` in bright white, the emphasis of the setup dialogue, then reset.
// What is emphasized is a value (a path, a loaded setting), never a
// sequence: its control bytes are shown as stand-ins (visibleControls).
std::string bright(std::string_view text);

// The eight colours in the PC's order (blue 1, red 4) and in ANSI's (red 1,
// blue 4). The one swap turns either order into the other.
inline constexpr std::array<int, 8> kColourOrderSwap = {0, 4, 2, 6, 1, 5, 3, 7};
// The ANSI colour (0 to 7) of a PC colour, and the PC colour of an ANSI one.
constexpr int ansiColourOfPc(int pcColour) {
    return kColourOrderSwap[static_cast<std::size_t>(pcColour & 7)];
}
constexpr int pcColourOfAnsi(int ansiColour) {
    return kColourOrderSwap[static_cast<std::size_t>(ansiColour & 7)];
}

// The SGR sequence of a PC colour attribute byte (low nibble foreground, high
// nibble background, bit 7 blink), or the reset for the normal attribute.
std::string pcAttribute(std::optional<std::uint8_t> attribute);

}  // namespace zavi::ansi
