// Text from the environment (the value of a variable) as UTF-8, from which
// code page 437 is made: in the character set of the user's locale on
// POSIX systems (posix/posix_locale.h tells which), in code page 437 on DOS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavi {

// `text` from the environment as UTF-8; nothing when it is not valid text
// of the environment's character set.
std::optional<std::string> localeTextToUtf8(std::string_view text);

}  // namespace zavi
