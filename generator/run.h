// One run of the generator, from the progress screen to the exit code.
#pragma once

#include <string>
#include <vector>

#include "generator/run_context.h"
#include "platform/platform.h"

namespace zavi {

inline constexpr int kGoodExitCode = 0;

// The context of a program started with `arguments` (without the program
// name): the program's path and the board name of the installation.
RunContext newRunContext(Platform& platform, const std::vector<std::string>& arguments);

// Runs the generator and returns the exit code: 0 after a complete run, 255
// after a fatal error.
int runGenerator(const RunContext& context, Platform& platform);
int runGenerator(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace zavi
