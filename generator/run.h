// One run of the generator, from the progress screen to the exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zavi {

struct RunContext;
struct ProgressScreen;

inline constexpr int kGoodExitCode = 0;

// Opens ZAVI.CFG beside the program and reads its fixed part into run.config;
// the file stays open for the node rows. Sets kConfigNotOpened when the file
// cannot be opened (or the program's own path is unknown), kConfigNotRead when
// a read of it fails.
void loadConfigBesideProgram(RunContext& run, Platform& platform, ProgressScreen& progress);

// A run context for a program started with `arguments` (without the program
// name): the program's path and the board name of the installation.
RunContext newRunContext(Platform& platform, const std::vector<std::string>& arguments);

// Runs the generator and returns the exit code: 0 after a complete run, 255
// after a fatal error.
int runGenerator(RunContext& run, Platform& platform);
int runGenerator(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace zavi
