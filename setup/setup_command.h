// The command line of zavicfg. The setup program is a dialogue and takes no
// arguments; as GNU programs do, it answers --help and --version when either
// is the one argument, and ignores any other. It refuses a terminal too small
// for its 80 by 25 screen before it draws anything.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/setup_failure.h"

namespace zavi {

// Runs zavicfg with `arguments` (without the program name) and returns its
// exit code: that of the dialogue (runSetup), 0 after the help or the
// version, which go to standard output, or kSetupTerminalTooSmall (told on
// standard error, setup_failure.h).
int runSetupCommand(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace zavi
