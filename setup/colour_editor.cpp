#include "setup/colour_editor.h"

#include <algorithm>

#include "build_config.h"
#include "common/text.h"
#include "common/version.h"
#include "platform/ansi.h"
#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace zavi {

const std::array<PaletteEntry, kPaletteSize> kPalette = {{
    {"bright red", "1;31"},
    {"bright green", "1;32"},
    {"yellow", "1;33"},
    {"bright blue", "1;34"},
    {"bright magenta", "1;35"},
    {"bright cyan", "1;36"},
    {"bright white", "1;37"},
    {"dark gray", "1;30"},
    {"red", "0;31"},
    {"green", "0;32"},
    {"brown", "0;33"},
    {"blue", "0;34"},
    {"magenta", "0;35"},
    {"cyan", "0;36"},
    {"gray", "0;37"},
}};

namespace {

constexpr std::size_t kRuleLength = 79;

// One sample caller row: the texts of its six fields.
struct SampleCaller {
    std::string_view name;
    std::string_view city;
    std::string_view activity;
    std::string_view node;
    std::string_view speed;
    std::string_view securityLevel;
    std::string_view callCount;
};

constexpr SampleCaller kSampleCallers[] = {
    {"Zoltan Kovacs", "Budapest, Hungary", "Chatting with Sysop", "1", "9600", "999", "295"},
    {"Mary Ann Whitfield", "Springfield, Ohio", "Available for Chat", "2", "2400", "600", "391"},
};

struct SampleEmptyNode {
    std::string_view text;
    std::string_view node;
};

constexpr SampleEmptyNode kSampleEmptyNodes[] = {
    {kSampleNoCallerText, "3"},
    {kPrivateNoCallerText, "4"},
};

// The widths of the caller row's fields (columns 1, 23, 44, 66, then the
// speed and the last field, which both variants end in column 77).
constexpr std::size_t kNameWidth = 22;
constexpr std::size_t kCityWidth = 21;
constexpr std::size_t kActivityWidth = 22;
constexpr std::size_t kLastFieldWidth = 3;
// The no-caller text runs from column 23 to column 65; the node number follows.
constexpr std::size_t kNoCallerTextWidth = 43;

// `text` in the colour `code`, then blanks in the default rendition up to `width`.
void appendField(std::string& out, std::string_view code, std::string_view text,
                 std::size_t width) {
    out += ansi::coloured(code, text);
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
}

void appendRule(std::string& out, std::string_view code, char rule) {
    out += ansi::coloured(code, std::string(kRuleLength, rule));
    out += '\n';
}

constexpr std::string_view kSecurityTitles =
    "Caller                From                 Is                  Node  Bps  Sec";
constexpr std::string_view kCallsTitles =
    "Caller                From                 Is                  Node Bps Calls";

// The palette menu shows the entries in four columns of four lines, entry 1
// at the top left, numbered down the columns. Each column's numbers are
// right-aligned to its widest, and its names filled with blanks to its width
// where another entry follows on the line.
struct PaletteMenuColumn {
    std::size_t numberWidth;
    std::size_t nameWidth;
};
constexpr std::size_t kPaletteMenuLines = 4;
constexpr std::array<PaletteMenuColumn, 4> kPaletteMenuColumns{{{1, 16}, {1, 19}, {2, 10}, {2, 0}}};

std::string buildPaletteMenu() {
    std::string menu;
    for (std::size_t line = 0; line < kPaletteMenuLines; ++line) {
        menu += "  ";
        for (std::size_t column = 0; column < kPaletteMenuColumns.size(); ++column) {
            const std::size_t index = column * kPaletteMenuLines + line;
            if (index >= kPalette.size()) {
                break;
            }
            const PaletteMenuColumn& layout = kPaletteMenuColumns[column];
            const PaletteEntry& entry = kPalette[index];
            const std::string number = std::to_string(index + 1);
            // Each number stands in the default rendition, each name in its colour.
            menu += ansi::kReset;
            menu.append(layout.numberWidth - std::min(layout.numberWidth, number.size()), ' ');
            menu += number + ". " + ansi::sgr(entry.code) + std::string(entry.name);
            const bool lastOfLine = index + kPaletteMenuLines >= kPalette.size();
            if (!lastOfLine && entry.name.size() < layout.nameWidth) {
                menu.append(layout.nameWidth - entry.name.size(), ' ');
            }
            // After the last entry, and at the end of the menu, the colours
            // are set back; the lines before end in their last entry's colour.
            if (index + 1 == kPalette.size()) {
                menu += ansi::kReset;
            }
        }
        if (line + 1 == kPaletteMenuLines) {
            menu += ansi::kReset;
        }
        menu += '\n';
    }
    menu += '\n';
    return menu;
}

constexpr std::string_view kFinalPreviewNote = "This is how the CLR display will look.\n";
constexpr std::string_view kReconfigureQuestion =
    "\aDo you want to re-configure the colors? [y/N] ";
constexpr std::string_view kChoicePrompt =
    "Specify color for flashing area: < ENTER > = No change; \"D\" if done: ";

// Edits one area: marks it, shows the preview with the palette and reads the
// operator's choice. False when the choice ends the editing ("D").
bool editArea(Configuration& config, SetupConsole& console, int area) {
    std::string& code = config.colours[area];
    const std::string unmarked = code;
    code = unmarked + std::string(kBlinkMark);

    drawColourPreview(console, config.colours, config.showsSecurityLevel());
    writeDialogue(console, paletteMenuText());
    writeDialogue(console, kChoicePrompt);
    const std::string choiceLine = readLineInput(console, kChoiceLineLimit);

    // No palette entry restores the code the area had before it was marked,
    // whatever its length, so the mark never stays and nothing else is lost.
    const std::string_view chosen = paletteChoice(choiceLine);
    code = chosen.empty() ? unmarked : std::string(chosen);
    return upperCase(choiceLine) != "D";
}

}  // namespace

std::string colourPreviewText(const ColourSet& colours, bool showsSecurityLevel) {
    std::string out;

    out.append(16, ' ');
    std::string title = " ";
    title += glyph::kTripleBar;
    title += " Who is logged on ";
    title += build::kBoardName;
    title += " now? ";
    title += glyph::kTripleBar;
    out += ansi::coloured(colours[kTitleColour], title);
    out += '\n';

    appendRule(out, colours[kRulesColour], glyph::kDoubleHorizontal);

    out += ' ';
    out += ansi::coloured(colours[kColumnTitlesColour],
                          showsSecurityLevel ? kSecurityTitles : kCallsTitles);
    out += '\n';

    appendRule(out, colours[kRulesColour], glyph::kHorizontal);

    const std::size_t nodeWidth = showsSecurityLevel ? 4 : 3;
    const std::size_t speedWidth = showsSecurityLevel ? 5 : 6;
    for (const SampleCaller& caller : kSampleCallers) {
        out += ' ';
        appendField(out, colours[kNameColour], caller.name, kNameWidth);
        appendField(out, colours[kFromColour], caller.city, kCityWidth);
        appendField(out, colours[kActivityColour], caller.activity, kActivityWidth);
        appendField(out, colours[kNodeColour], caller.node, nodeWidth);
        appendField(out, colours[kSpeedColour], caller.speed, speedWidth);
        appendField(out, colours[kLastFieldColour],
                    showsSecurityLevel ? caller.securityLevel : caller.callCount, kLastFieldWidth);
        out += '\n';
    }

    for (const SampleEmptyNode& node : kSampleEmptyNodes) {
        out += " ";
        out += ansi::kReset;
        out += "No caller this node   ";
        out += node.text;
        if (node.text.size() < kNoCallerTextWidth) {
            out.append(kNoCallerTextWidth - node.text.size(), ' ');
        }
        out += ansi::coloured(colours[kNodeColour], node.node);
        out += '\n';
    }

    appendRule(out, colours[kRulesColour], glyph::kDoubleHorizontal);

    out += "-=";
    out += glyph::kBlackSquare;
    out += ' ';
    out += ansi::bright("ZAVI");
    out += ' ';
    out += previewVersionText();
    out += ' ';
    out += glyph::kBlackSquare;
    out += "=-\n";
    return out;
}

void drawColourPreview(SetupConsole& console, const ColourSet& colours, bool showsSecurityLevel) {
    // A code loaded from ZAVI.CFG may hold anything; the terminal is sent
    // only its SGR parameters (digits and ";"), so that it can set colours
    // and nothing else. The file keeps the code as it is.
    ColourSet shown = colours;
    for (std::string& code : shown.codes) {
        std::erase_if(code, [](char c) { return !((c >= '0' && c <= '9') || c == ';'); });
    }
    clearDialogue(console);
    writeDialogue(console, colourPreviewText(shown, showsSecurityLevel));
}

const std::string& paletteMenuText() {
    static const std::string menu = buildPaletteMenu();
    return menu;
}

std::string_view paletteChoice(std::string_view choiceLine) {
    const int number = parseNumber(choiceLine);
    if (number < 1 || number > kPaletteSize) {
        return {};
    }
    return kPalette[static_cast<std::size_t>(number - 1)].code;
}

void editColours(Configuration& config, SetupConsole& console) {
    for (;;) {
        drawColourPreview(console, config.colours, config.showsSecurityLevel());
        writeDialogue(console, kFinalPreviewNote);
        writeDialogue(console, kReconfigureQuestion);
        const char key = readKeyInput(console);
        if (key != 'Y' && key != 'y') {
            return;
        }
        for (int area = 1; area <= kColourAreaCount; ++area) {
            if (!editArea(config, console, area)) {
                break;
            }
        }
    }
}

}  // namespace zavi
