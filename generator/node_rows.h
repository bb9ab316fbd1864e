// The body of the bulletin: one row per node from node 1 to the node count,
// a caller row for a node with a caller, a no-caller row otherwise.
#pragma once

#include "platform/platform.h"

namespace zavi {

struct RunContext;
struct ProgressScreen;

// Writes the rows of nodes 1 to the node count into both bulletins; node 1
// always gets a row. A free node's text is shown when the level of the caller
// who started the run reaches the node's private level. Stops with
// kConfigNotRead at the row whose pair of ZAVI.CFG cannot be read.
void writeNodeRows(RunContext& run, Platform& platform, ProgressScreen& progress);

}  // namespace zavi
