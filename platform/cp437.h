// Code page 437, the character set of every text the programs hold, and its
// conversion to and from UTF-8 at the edges: the terminal and file names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavi {

// The Unicode code point of a code page 437 byte. Bytes below 0x80 are ASCII
// and map to themselves (control bytes stay control bytes).
char32_t cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte for a code point, or nothing when the code page has
// no such character.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// A control byte: below 0x20, or 0x7F. A terminal takes it as a command (a
// clear, a pause, an escape sequence, a line end) rather than a character.
constexpr bool isControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Code page 437 text as UTF-8.
std::string cp437ToUtf8(std::string_view text);

// The ASCII character that stands for a code page 437 byte where only ASCII
// may be shown: the byte itself below 0x80; the lines of the box-drawing
// characters as "-" and "|", their corners, tees and crossings as "+"; the
// block and shade characters and the black square as "#"; a letter with a
// mark as the letter alone (é as "e", Ä as "A", ñ as "n"), and the other
// Latin letters as the first letter of their usual spelling (ß as "s", æ
// and Æ as "a" and "A", ª and º as "a" and "o", ƒ as "f"); the no-break
// space as a blank; "?" for every other character (the Greek letters, µ
// among them, symbols, fractions, signs):
//   0x80  C u e a a a a c e e e i i i A A
//   0x90  E a A o o o u u y O U ? ? ? ? f
//   0xA0  a i o u n N a o ? ? ? ? ? ? ? ?
//   0xB0  # # # | + + + + + + | + + + + +
//   0xC0  + + + + - + + + + + + + + - + +
//   0xD0  + + + + + + + + + + + # # # # #
//   0xE0  ? s ? ? ? ? ? ? ? ? ? ? ? ? ? ?
//   0xF0  ? ? ? ? ? ? ? ? ? ? ? ? ? ? #  (the last a blank)
char cp437ToAscii(std::uint8_t byte);

// UTF-8 text as code page 437; characters the code page cannot hold, and
// malformed sequences, become `replacement`.
std::string utf8ToCp437(std::string_view text, char replacement = '?');

}  // namespace zavi

// The code page 437 characters the programs draw with, each named once.
namespace zavi::glyph {

// Lines and boxes: a double rule, a single rule, and a box of single
// horizontal and double vertical lines with a single divider.
inline constexpr char kDoubleHorizontal = '\xCD';  // ═
inline constexpr char kHorizontal = '\xC4';        // ─
inline constexpr char kVertical = '\xB3';          // │
inline constexpr char kDoubleVertical = '\xBA';    // ║
inline constexpr char kTopLeft = '\xD6';           // ╓
inline constexpr char kTopRight = '\xB7';          // ╖
inline constexpr char kBottomLeft = '\xD3';        // ╙
inline constexpr char kBottomRight = '\xBD';       // ╜
inline constexpr char kBottomTee = '\xC1';         // ┴

// Marks around titles and version texts.
inline constexpr char kTripleBar = '\xF0';    // ≡
inline constexpr char kBlackSquare = '\xFE';  // ■
inline constexpr char kPhi = '\xED';          // φ
inline constexpr char kRightAngles = '\xAF';  // »
inline constexpr char kLeftAngles = '\xAE';   // «
inline constexpr char kSharpS = '\xE1';       // ß

}  // namespace zavi::glyph
