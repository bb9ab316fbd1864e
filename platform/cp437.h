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

// Code page 437 text as UTF-8.
std::string cp437ToUtf8(std::string_view text);

// UTF-8 text as code page 437; characters the code page cannot hold, and
// malformed sequences, become `replacement`.
std::string utf8ToCp437(std::string_view text, char replacement = '?');

}  // namespace zavi
