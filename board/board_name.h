// The board's name at run time. A packaged generator cannot be rebuilt with
// another name, so ZAVI_BOARD_NAME in its environment replaces the name it
// was built with, under the same limits: at most 30 characters, each one of
// code page 437 and none a control character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/run_status.h"
#include "platform/platform.h"

namespace zavi {

inline constexpr std::string_view kBoardNameVariable = "ZAVI_BOARD_NAME";
// The header's room; cmake/BoardName.cmake holds the built-in name to it too,
// reading it from this line.
inline constexpr std::size_t kBoardNameCharacterLimit = 30;

// A name given as UTF-8 text, in code page 437 bytes; nothing when it is not
// UTF-8, holds a character that code page 437 lacks or a control character,
// or has more than kBoardNameCharacterLimit characters.
std::optional<std::string> boardNameFromUtf8(std::string_view utf8);

// The board name of this run: the value of ZAVI_BOARD_NAME, in the locale's
// character set, when it is set and not empty, or a kBoardNameUnusable
// failure when that value does not fit; `builtIn` when it is unset or empty.
Result<std::string> takeBoardName(std::string_view builtIn, Platform& platform);

}  // namespace zavi
