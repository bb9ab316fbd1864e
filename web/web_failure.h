// zavi-web's failures, as values: the board's error states of its reads
// (board/run_status.h) and the states below, which are zavi-web's own; and
// the one place that turns them into what it says.
#pragma once

#include <string>

#include "common/status.h"

namespace zavi {

enum WebFailureState : int {
    // A file to write (the page, the fragment, the JSON document) could not
    // be replaced: the path is that file.
    kWebFileNotWritten = 101,
    // ZAVI.CFG's lines for the rows do not all end with a line end: a writer
    // has not finished it. The detail names the lines ("the 15 lines of its
    // 1 node").
    kConfigUnfinished,
    // No ZAVI.CFG was named, and no zavi on the PATH to look beside.
    kConfigNotFound,
    // The directories (the detail: "A and B") cannot be watched, or were
    // watched and the watch is lost.
    kNotWatched,
    kWatchLost,
};

// What zavi-web says of a failure, without the program's name: the file,
// what could not be done with it, and why (for a file the platform refused,
// what it refused and why).
std::string webFailureText(const Failure& failure);

}  // namespace zavi
