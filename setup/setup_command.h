// The command line of zavicfg. The setup program is a dialogue and takes no
// arguments; as GNU programs do, it answers --help and --version when either
// is the one argument, and ignores any other. It refuses a terminal too small
// for its 80 by 25 screen before it draws anything.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zavi {

// The exit code of a start on a terminal too small for the screen.
inline constexpr int kSetupTerminalTooSmall = 1;

// Runs zavicfg with `arguments` (without the program name) and returns its
// exit code: that of the dialogue (runSetup), 0 after the help or the
// version, which go to standard output, or kSetupTerminalTooSmall. What
// keeps the dialogue from starting is put in `diagnostics`, for standard
// error.
int runSetupCommand(Platform& platform, const std::vector<std::string>& arguments,
                    std::string& diagnostics);

}  // namespace zavi
