// The colour editor of the setup program: a live sample of the colour
// bulletin, drawn with the nine colour codes, and a palette of 15 colours from
// which the operator picks a new colour for one area after the other.
//
// While an area is edited its code carries the blink mark ";5", so that the
// area flashes in the sample; the mark is taken off again before the code is
// stored.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/config.h"
#include "setup/console.h"
#include "setup/setup_run.h"

namespace zavi {

// The mark appended to the code of the area being edited.
inline constexpr std::string_view kBlinkMark = ";5";
// The operator's answer to the palette prompt holds at most this many characters.
inline constexpr std::size_t kChoiceLineLimit = 5;
inline constexpr int kPaletteSize = 15;

struct PaletteEntry {
    std::string_view name;
    std::string_view code;
};

// The palette, entry 1 first.
extern const std::array<PaletteEntry, kPaletteSize> kPalette;

// The sample texts of the preview.
inline constexpr std::string_view kSampleNoCallerText = "Free for the next caller - log on now!";
inline constexpr std::string_view kPrivateNoCallerText = "Sysop's private node. No public access.";

// The preview's ten lines, each ended by "\n", as written after the dialogue
// region has been cleared. The last column shows the security level or the
// number of calls (Configuration::showsSecurityLevel).
std::string colourPreviewText(const ColourSet& colours, bool showsSecurityLevel);

// Clears the dialogue region and writes the preview.
void drawColourPreview(SetupConsole& console, const ColourSet& colours, bool showsSecurityLevel);

// The four lines of the palette menu, made from kPalette, and the blank line
// after them.
const std::string& paletteMenuText();

// The palette code a choice line picks: the line read as a number (leading
// blanks, optional sign, digits) naming an entry from 1 to 15. Empty for
// every other answer, which leaves the area as it was.
std::string_view paletteChoice(std::string_view choiceLine);

// Shows the preview and asks whether to change the colours; on Y goes
// through the areas 1 to 9 (or up to "D"), and asks again. Returns when the
// operator accepts the colours, with `config.colours` changed in place.
void editColours(Configuration& config, SetupConsole& console);

}  // namespace zavi
