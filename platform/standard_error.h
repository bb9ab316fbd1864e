// Standard error, for the messages of command-line programs (zavi-view):
// what went wrong goes there, apart from the program's output.
#pragma once

#include <string_view>

namespace zavi {

// Writes the bytes to standard error as they are; a failure is ignored, as
// there is nowhere left to report it.
void writeStandardError(std::string_view bytes);

}  // namespace zavi
