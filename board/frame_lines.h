// The lines of the frame around the node rows, each one line of both
// bulletins, plain and colour, ending with CR LF: for the bulletins and for
// any output that shows the frame as they do (the web page).
#pragma once

#include <string_view>

#include "board/row_format.h"
#include "common/config.h"

namespace zavi {

// The header line: the byte 0x03, the board name's title centred over the
// rows (plain: blanks; colour: a cursor-forward sequence and the title colour).
RowElement headerLine(std::string_view boardName, const ColourSet& colours);
// The double rule, 79 times 0xCD, in the rules colour.
RowElement doubleRuleLine(const ColourSet& colours);
// The column titles, ending in "Sec" or "Calls" as the configuration chooses.
RowElement columnTitlesLine(const Configuration& config);
// The single rule, 79 times 0xC4, in the rules colour.
RowElement singleRuleLine(const ColourSet& colours);
// The version line under the last rule.
RowElement versionLine();

}  // namespace zavi
