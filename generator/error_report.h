// The single way out after a fatal failure: tells the operator on the console,
// appends a dated entry to the error log ZAVI.ERR (in the work directory, or
// beside the program when that cannot be used), beeps and waits three seconds.
//
// It comes in two parts around the closing of the run's files: the step that
// failed hands its failure, with what the run knew then, to fatalError,
// which shows "ZAVI ERROR PROCESSING!"; the run returns from its steps, and
// so closes its files (the bulletins first, then ZAVI.CFG, the user file and
// the status file); reportFatalError does the rest.
#pragma once

#include <optional>
#include <string>

#include "board/board_paths.h"
#include "board/run_status.h"
#include "platform/platform.h"

namespace zavi {

struct ProgressScreen;

inline constexpr int kFatalExitCode = 255;

// What the report quotes of the run besides its failure: what the run knew
// when the step failed.
struct RunFacts {
    std::string programPath;  // as the system gave it; empty when it could not tell
    // Where the board's files are (ZAVI.CFG's directories among them), once
    // ZAVI.CFG was read.
    std::optional<BoardPaths> paths;
    // The drop file's node, once it was read and found usable; the entry
    // header names it.
    std::optional<std::string> nodeText;
};

// A run that failed: the failure of its step and what it knew then.
struct FatalError {
    Failure failure;
    RunFacts facts;
};

// The first part: shows "ZAVI ERROR PROCESSING!" and returns the fatal error
// for reportFatalError.
FatalError fatalError(ProgressScreen& progress, Failure failure, RunFacts facts);

// The rest, once the run's files are closed: tells the console, logs the
// entry and returns the exit code the program must end with (255).
int reportFatalError(const FatalError& fatal, Platform& platform, ProgressScreen& progress);

}  // namespace zavi
