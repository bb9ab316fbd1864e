// The body of the bulletin: one row per node from node 1 to the node count,
// a caller row for a node with a caller, a no-caller row otherwise.
#pragma once

#include <cstdint>

#include "generator/host_records.h"
#include "platform/platform.h"

namespace zavi {

struct RunContext;
struct ProgressScreen;

// Writes the rows of nodes 1 to run.nodeCount; node 1 always gets a row.
// Stops with kConfigNotRead at the row whose pair of ZAVI.CFG cannot be read.
void writeNodeRows(RunContext& run, Platform& platform, ProgressScreen& progress);

void writeCallerRow(RunContext& run, Platform& platform, ProgressScreen& progress, int nodeNumber,
                    const NodeStatusRecord& status, const UserRecord& user);

void writeNoCallerRow(RunContext& run, ProgressScreen& progress, int nodeNumber);

}  // namespace zavi
