// What a text of the colour bulletin shows on a caller's ANSI screen: its
// characters, each in the colours the SGR sequences before it set. The frame
// and the rows are read so, and so is a node's no-caller text, in which the
// sysop may have put colour codes of his own: the page shows them as the
// colour bulletin would, the JSON document gives the characters alone, as
// the page shows them.
//
// The reading, as an ANSI console driver does it:
//   ESC [ params m        the colours change (applySgr), nothing is shown
//   ESC [ count C         the cursor moves right: that many blanks in the
//                         screen's own colours
//   ESC [ ... other       any other sequence shows nothing
//   ESC [ ... (unended)   the rest of the text shows nothing
//   0x03 0x0C 0x10 CR LF  the host's codes and the line end show nothing
// Every other byte is a character, control bytes included (the page shows
// those as blanks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/vga_colours.h"

namespace zavi {

// Characters in one set of colours.
struct ShownRun {
    std::string text;  // code page 437
    SgrState colours;
};

// The runs `bytes` shows when the screen's colours are `colours` before
// them; `colours` is left as the text leaves it. Neighbouring characters of
// the same colours share a run.
std::vector<ShownRun> shownRuns(std::string_view bytes, SgrState& colours);

// The characters `bytes` shows, without the colours, each control byte a
// blank as the page shows it: the text as plain text.
std::string shownCharacters(std::string_view bytes);

}  // namespace zavi
