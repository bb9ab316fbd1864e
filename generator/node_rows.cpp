/*
 * Formats each node row as gatherNodeRows hands it over and writes it element by element.
 */
#include "generator/node_rows.h"

#include "board/row_format.h"

namespace zavi {

Status writeNodeRows(const RowInputs& rows, BulletinWriter& bulletin) {
    // The callback returns nothing, so a failed Status can come only from gatherNodeRows.
    return gatherNodeRows(rows, [&](const NodeRow& row) {
        beginRow(bulletin);
        for (const RowElement& element : formatNodeRow(row, rows.config.colours)) {
            writeElement(bulletin, element.plain, element.colour);
        }
        endRow(bulletin);
    });
}

}  // namespace zavi
