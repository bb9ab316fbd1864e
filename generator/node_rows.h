// The body of the bulletin: one row per node from node 1 to the node count,
// a caller row for a node with a caller, a no-caller row otherwise.
#pragma once

#include "board/node_row.h"
#include "board/run_status.h"
#include "generator/bulletin.h"

namespace zavi {

// Writes the rows of nodes 1 to the node count into both bulletins, each
// between beginRow and endRow; node 1 always gets a row. A free node's text
// is shown when `rows.viewerLevel` (the level of the caller who started the
// run) reaches the node's private level. Fails with kConfigNotRead at the row
// whose pair of ZAVI.CFG cannot be read.
Status writeNodeRows(const RowInputs& rows, BulletinWriter& bulletin);

}  // namespace zavi
