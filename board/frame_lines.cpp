#include "board/frame_lines.h"

#include <string>

#include "board/board_name.h"
#include "common/bulletin_codes.h"
#include "common/text.h"
#include "common/version.h"
#include "platform/ansi.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

constexpr int kRuleWidth = 79;

// A rule of 79 characters with its line end, and its colour form in the
// rules colour.
RowElement ruleLine(char character, const ColourSet& colours) {
    const std::string rule = std::string(kRuleWidth, character) + "\r\n";
    return {rule, ansi::sgr(colours[kRulesColour]) + rule};
}

}  // namespace

RowElement headerLine(std::string_view boardName, const ColourSet& colours) {
    // The header holds a name of up to 30 characters; that keeps the indent at
    // 12 or more and the colour form's cursor-forward count positive.
    const std::string name(leftPart(boardName, kBoardNameCharacterLimit));
    const int indent = (54 - static_cast<int>(name.size())) / 2;
    const std::string title =
        glyph::kTripleBar + (" Who is logged on " + name + " now? ") + glyph::kTripleBar + "\r\n";
    return {std::string(1, kHeaderCode) + std::string(indent, ' ') + title,
            std::string(1, kHeaderCode) + ansi::cursorForward(indent - 1) +
                ansi::sgr(colours[kTitleColour]) + " " + title};
}

RowElement doubleRuleLine(const ColourSet& colours) {
    return ruleLine(glyph::kDoubleHorizontal, colours);
}

RowElement singleRuleLine(const ColourSet& colours) {
    return ruleLine(glyph::kHorizontal, colours);
}

RowElement columnTitlesLine(const Configuration& config) {
    const std::string titles = columnTitlesText(config.showsSecurityLevel()) + "\r\n";
    // As in the rows, the first column's opening blank stands before the
    // colour sequence.
    const std::size_t blank = kCallerRowColumns.front().openingBlank ? 1 : 0;
    return {titles, titles.substr(0, blank) + ansi::sgr(config.colours[kColumnTitlesColour]) +
                        titles.substr(blank)};
}

RowElement versionLine() {
    // The program name in bright white, the rest in the terminal's own colours.
    const std::string mark(1, glyph::kBlackSquare);
    const std::string version = generatorVersionText();
    return {"-=" + mark + " ZAVI " + version + " " + mark + "=-\r\n",
            std::string(ansi::kReset) + "-=" + mark + " " + ansi::sgr(ansi::kBrightWhiteCode) +
                "ZAVI " + std::string(ansi::kReset) + version + " " + mark + "=-\r\n"};
}

}  // namespace zavi
