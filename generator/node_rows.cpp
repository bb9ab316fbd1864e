#include "generator/node_rows.h"

#include "generator/bulletin.h"
#include "generator/node_row.h"
#include "generator/row_format.h"
#include "generator/run_context.h"

namespace zavi {

void writeNodeRows(RunContext& run, Platform& platform, ProgressScreen& progress) {
    const RowInputs inputs{run, platform, run.drop.callerSecurityLevel, &progress};
    gatherNodeRows(inputs, [&](const NodeRow& row) {
        beginRow(run.bulletin);
        for (const RowElement& element : formatNodeRow(row, run.config.colours)) {
            writeElement(run.bulletin, element.plain, element.colour);
        }
        endRow(run.bulletin);
    });
}

}  // namespace zavi
