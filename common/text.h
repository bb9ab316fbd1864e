// Small text helpers both programs share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zavi {

// The number rule: leading white space is skipped, an optional "+" or "-" is
// taken, then decimal digits up to the first other character; no digits give
// 0. The value is cut to its low 16 bits and read as a signed number, so
// "40000" gives -25536.
std::int16_t parseNumber(std::string_view text);

// The first `limit` characters of `text` (all of it when it is shorter).
std::string_view leftPart(std::string_view text, std::size_t limit);

}  // namespace zavi
