/*
 * Turns a gathered node row into column cells, and the cells into the plain and colour bytes of
 * the bulletins. Data runs from rowCells, which pairs each value with its column and colour code,
 * through filledValue, which pads it, to formatNodeRow, which adds blanks, colour sequences and
 * the line end. The titles line is built apart from any row but walks the same caller columns, so
 * a changed width moves titles and values together. Nothing is kept between calls.
 */
#include "board/row_format.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/ansi.h"

namespace zavi {

namespace {

std::string colourCodeOf(int colour, const ColourSet& colours) {
    // The two special values are taken out before the lookup: -1 is no index into the colour set.
    if (colour == kNoColour) {
        return std::string();
    }
    if (colour == kResetColour) {
        return std::string(ansi::kResetCode);
    }
    return colours[colour];
}

RowCell cell(const RowColumn& column, std::string value, const ColourSet& colours) {
    return RowCell{column, std::move(value), colourCodeOf(column.colour, colours)};
}

// The colour sequence of a cell, none for an empty code.
std::string sequence(std::string_view code) {
    return code.empty() ? std::string() : ansi::sgr(code);
}

}  // namespace

std::vector<RowCell> rowCells(const NodeRow& row, const ColourSet& colours) {
    const std::string node = std::to_string(row.node);
    if (!row.hasCaller) {
        return {cell(kNoCallerWordsColumn, std::string(kNoCallerWords), colours),
                cell(kFreeNodeTextColumn, row.freeNodeText, colours),
                cell(kNodeColumn, node, colours)};
    }
    RowCell activity = cell(kActivityColumn, std::string(row.activity), colours);
    // Blinking lasts until something resets it, and the next cell's colour code need not do so.
    if (!row.activityKnown) {
        activity.colourCode = kUnknownActivityColourCode;
        activity.resetAfter = true;
    }
    return {cell(kNameColumn, row.name, colours),
            cell(kCityColumn, row.city, colours),
            std::move(activity),
            cell(kNodeColumn, node, colours),
            cell(kSpeedColumn, row.speed, colours),
            cell(kLastFieldColumn, lastFieldText(row), colours)};
}

std::string filledValue(const RowCell& cell) {
    std::string text = cell.value;
    // The test also keeps the unsigned subtraction from wrapping. In the 3-wide node column 7
    // becomes two blanks and "7", while 1000 stays whole.
    if (text.size() < cell.column.width) {
        const std::size_t fill = cell.column.width - text.size();
        if (cell.column.alignment == Alignment::kLeft) {
            text.append(fill, ' ');
        } else {
            text.insert(0, fill, ' ');
        }
    }
    return text;
}

std::string columnTitlesText(bool showsSecurityLevel) {
    std::string line;
    std::size_t columnStart = 0;
    for (const RowColumn& column : kCallerRowColumns) {
        const bool last = &column == &kCallerRowColumns.back();
        const ColumnTitle title = last && showsSecurityLevel ? kSecurityLevelTitle : column.title;
        const std::size_t valueStart = columnStart + (column.openingBlank ? 1 : 0);
        columnStart = valueStart + column.width;
        // Signed arithmetic, since a title may start left of its value: "Calls" has value start 74
        // and offset -1, so it begins at 73.
        const std::size_t titleStart =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(valueStart) + title.start);
        // The line never shrinks: "Node" starts at 63 and ends at 67, one past its column's end at
        // 66.
        line.resize(std::max(line.size(), std::max(columnStart, titleStart + title.text.size())),
                    ' ');
        line.replace(titleStart, title.text.size(), title.text);
    }
    return line;
}

std::vector<RowElement> formatNodeRow(const NodeRow& row, const ColourSet& colours) {
    std::vector<RowElement> elements;
    for (const RowCell& cell : rowCells(row, colours)) {
        const std::string blank = cell.column.openingBlank ? " " : "";
        const std::string text = filledValue(cell);
        elements.push_back({blank + text, blank + sequence(cell.colourCode) + text +
                                              (cell.resetAfter ? std::string(ansi::kReset) : "")});
    }
    // There is always a last element, as rowCells returns three or six cells.
    elements.back().plain += "\r\n";
    elements.back().colour += "\r\n";
    return elements;
}

}  // namespace zavi
