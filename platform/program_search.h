// The program search along PATH, as DOS searched for a program: the current
// directory first, then each directory of PATH in turn.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// The full host path of the first executable file found under one of
// `names` (any letter case), directory by directory: in the current
// directory first, then in each directory of PATH in turn; within a
// directory the names are tried in the order given. A relative PATH entry is
// taken from the current directory, so that the result is a full path; when
// the system cannot tell the current directory, it stays relative. Nothing
// when no directory holds one.
std::optional<std::string> findProgram(Platform& platform,
                                       std::initializer_list<std::string_view> names);

}  // namespace zavi
