// The columns of a node row and the pure functions that turn a gathered row
// (node_row.h) into its cells and into the bytes of the two bulletins.
//
// One table says where every value stands: its width, its alignment, whether
// a blank opens it, its colour, and the title over it in the titles line of
// the bulletins' header. A caller row has six columns, Caller to
// the last one (78 characters when every value fits); a row without a caller
// has three (66 characters): the words "No caller this node" in the Caller
// column, the no-caller text or the refusal over From and Is, and the node.
// A value wider than its column is written whole and pushes the rest of its
// row to the right. The colour sequences take no columns, so both bulletins
// hold the same characters in the same columns, and so can any other output
// that fills the same columns.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "board/node_row.h"
#include "common/config.h"
#include "platform/ansi.h"

namespace zavi {

enum class Alignment { kLeft, kRight };

// A column's colour, besides the nine areas of ColourSet (kNameColour ...).
inline constexpr int kResetColour = 0;  // the fixed code "0": the terminal's own colours
inline constexpr int kNoColour = -1;    // no colour sequence: the colour of what came before

// A column's title and where it begins, counted from the column's first
// value character: 0 over the value's start, -1 over the opening blank. A
// title may reach into the blanks of the columns beside it.
struct ColumnTitle {
    std::string_view text;
    int start;
};

struct RowColumn {
    std::size_t width;  // the value is filled with blanks up to this width
    Alignment alignment;
    // A blank opens the column; it stands before the colour sequence and so
    // shows in the colour of what came before.
    bool openingBlank;
    int colour;         // a ColourArea, kResetColour or kNoColour
    ColumnTitle title;  // over the caller rows; none over a column of the others
};

// ---- The table ---------------------------------------------------------------
inline constexpr RowColumn kNameColumn{21, Alignment::kLeft, true, kNameColour, {"Caller", 0}};
inline constexpr RowColumn kCityColumn{20, Alignment::kLeft, true, kFromColour, {"From", 0}};
inline constexpr RowColumn kActivityColumn{19, Alignment::kLeft, true, kActivityColour, {"Is", 0}};
inline constexpr RowColumn kNodeColumn{3, Alignment::kRight, false, kNodeColour, {"Node", 0}};
inline constexpr RowColumn kSpeedColumn{6, Alignment::kRight, true, kSpeedColour, {"Bps", 2}};
// Titled for the number of calls; kSecurityLevelTitle when it shows the
// security level.
inline constexpr RowColumn kLastFieldColumn{
    4, Alignment::kRight, true, kLastFieldColour, {"Calls", -1}};
inline constexpr ColumnTitle kSecurityLevelTitle{"Sec", 1};
// The words of a free node fill the Caller column, its text From and Is together.
inline constexpr RowColumn kNoCallerWordsColumn{
    kNameColumn.width, Alignment::kLeft, true, kResetColour, {"", 0}};
inline constexpr RowColumn kFreeNodeTextColumn{40, Alignment::kLeft, true, kNoColour, {"", 0}};

// The columns of each kind of row, left to right.
inline constexpr std::array<RowColumn, 6> kCallerRowColumns{
    kNameColumn, kCityColumn, kActivityColumn, kNodeColumn, kSpeedColumn, kLastFieldColumn};
inline constexpr std::array<RowColumn, 3> kFreeNodeRowColumns{kNoCallerWordsColumn,
                                                              kFreeNodeTextColumn, kNodeColumn};

// The colour of an activity code that is in no entry of the table: blinking
// bright red, reset after the text.
inline constexpr std::string_view kUnknownActivityColourCode = ansi::kBlinkingBrightRedCode;

// One value of a row in its column.
struct RowCell {
    RowColumn column;
    std::string value;  // as it stands, not filled
    // The parameters of the colour sequence in front of the value ("1;33",
    // "0" for the reset), empty for none.
    std::string colourCode;
    bool resetAfter = false;  // the colours are reset right after the value
};

// The cells of `row`, one per column of its kind, with the codes of `colours`.
std::vector<RowCell> rowCells(const NodeRow& row, const ColourSet& colours);

// The value filled with blanks to its column's width (a longer one whole),
// without the opening blank.
std::string filledValue(const RowCell& cell);

// One element of a bulletin row: the plain bytes and the colour bytes.
struct RowElement {
    std::string plain;
    std::string colour;
};

// The elements of `row`, one per cell, left to right; the last one carries
// the line end CR LF.
std::vector<RowElement> formatNodeRow(const NodeRow& row, const ColourSet& colours);

// The titles over the caller rows, without a line end: each column's title
// where the table places it, blanks around them, as wide as a caller row.
// The last column's title is kSecurityLevelTitle when `showsSecurityLevel`.
std::string columnTitlesText(bool showsSecurityLevel);

}  // namespace zavi
