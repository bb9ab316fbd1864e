// The program search along PATH, as the system the program runs on searches
// for a program (host_path.h's programSearchRule): on DOS the current
// directory first, then each directory of PATH in turn; on a POSIX system
// the directories of PATH alone, the current directory only where PATH
// names it, so that nobody who may write the directory a program is run in
// chooses what it finds.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// The full host path of the first executable file found under one of
// `names` (any letter case), directory by directory in the system's order;
// within a directory the names are tried in the order given. An empty PATH
// entry stands for the current directory, and a relative one is taken from
// it, so that the result is a full path; when the system cannot tell the
// current directory, it stays relative. Nothing when no directory holds one.
std::optional<std::string> findProgram(Platform& platform,
                                       std::initializer_list<std::string_view> names);

}  // namespace zavi
