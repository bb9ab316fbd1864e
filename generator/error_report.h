// The single way out after a fatal failure: tells the operator on the console,
// appends a dated entry to the error log ZAVI.ERR (in the work directory, or
// beside the program when that cannot be used), beeps and waits three seconds.
#pragma once

#include "platform/platform.h"

namespace zavi {

struct RunContext;
struct ProgressScreen;

inline constexpr int kFatalExitCode = 255;

// Reports run.errorState, closes every open file of the run and returns the
// exit code the program must end with (255).
int reportFatalError(RunContext& run, Platform& platform, ProgressScreen& progress);

}  // namespace zavi
