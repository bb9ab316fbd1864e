// The single way out after a fatal failure: tells the operator on the console,
// appends a dated entry to the error log ZAVI.ERR (in the work directory, or
// beside the program when that cannot be used), beeps and waits three seconds.
#pragma once

#include <optional>
#include <string_view>

#include "common/config.h"
#include "generator/run_context.h"
#include "generator/run_status.h"
#include "platform/platform.h"

namespace zavi {

struct ProgressScreen;

inline constexpr int kFatalExitCode = 255;

// What the report quotes of the run besides its failure.
struct RunFacts {
    std::string_view programPath;           // as the system gave it; empty when it could not tell
    const Configuration* config = nullptr;  // the fixed part of ZAVI.CFG, once it was read
    // The drop file's node, once it was read and found usable; the entry
    // header names it.
    std::optional<std::string_view> nodeText;
};

// Reports `failure`: closes every open file of the run, tells the console,
// logs the entry and returns the exit code the program must end with (255).
int reportFatalError(const Failure& failure, const RunFacts& facts, RunFiles& files,
                     Platform& platform, ProgressScreen& progress);

}  // namespace zavi
