#include "setup/colour_editor.h"

#include "build_config.h"
#include "common/text.h"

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

constexpr char kTripleBar = '\xF0';    // the "identical to" sign around the title
constexpr char kDoubleRule = '\xCD';   // box drawing, double horizontal
constexpr char kSingleRule = '\xC4';   // box drawing, single horizontal
constexpr char kBlackSquare = '\xFE';  // in the closing line
constexpr char kSharpS = '\xE1';       // the version's trailing letter
constexpr std::size_t kRuleLength = 79;
constexpr std::string_view kReset = "\033[0m";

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

// `text` in the colour `code`.
void appendColoured(std::string& out, std::string_view code, std::string_view text) {
    out += "\033[";
    out += code;
    out += 'm';
    out += text;
    out += kReset;
}

// `text` in the colour `code`, then blanks in the default rendition up to `width`.
void appendField(std::string& out, std::string_view code, std::string_view text,
                 std::size_t width) {
    appendColoured(out, code, text);
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
}

void appendRule(std::string& out, std::string_view code, char rule) {
    appendColoured(out, code, std::string(kRuleLength, rule));
    out += '\n';
}

constexpr std::string_view kSecurityTitles =
    "Caller                From                 Is                  Node  Bps  Sec";
constexpr std::string_view kCallsTitles =
    "Caller                From                 Is                  Node Bps Calls";

constexpr std::string_view kPaletteMenu =
    "  \033[0m1. \033[1;31mbright red      \033[0m5. \033[1;35mbright magenta     \033[0m 9. "
    "\033[0;31mred       \033[0m13. \033[0;35mmagenta\n"
    "  \033[0m2. \033[1;32mbright green    \033[0m6. \033[1;36mbright cyan        \033[0m10. "
    "\033[0;32mgreen     \033[0m14. \033[0;36mcyan\n"
    "  \033[0m3. \033[1;33myellow          \033[0m7. \033[1;37mbright white       \033[0m11. "
    "\033[0;33mbrown     \033[0m15. \033[0;37mgray\033[0m\n"
    "  \033[0m4. \033[1;34mbright blue     \033[0m8. \033[1;30mdark gray          \033[0m12. "
    "\033[0;34mblue\033[0m\n\n";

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
    writeDialogue(console, kPaletteMenu);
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
    title += kTripleBar;
    title += " Who is logged on ";
    title += build::kBoardName;
    title += " now? ";
    title += kTripleBar;
    appendColoured(out, colours[kTitleColour], title);
    out += '\n';

    appendRule(out, colours[kRulesColour], kDoubleRule);

    out += ' ';
    appendColoured(out, colours[kColumnTitlesColour],
                   showsSecurityLevel ? kSecurityTitles : kCallsTitles);
    out += '\n';

    appendRule(out, colours[kRulesColour], kSingleRule);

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
        out += " \033[0mNo caller this node   ";
        out += node.text;
        if (node.text.size() < kNoCallerTextWidth) {
            out.append(kNoCallerTextWidth - node.text.size(), ' ');
        }
        appendColoured(out, colours[kNodeColour], node.node);
        out += '\n';
    }

    appendRule(out, colours[kRulesColour], kDoubleRule);

    out += "-=";
    out += kBlackSquare;
    out += ' ';
    appendColoured(out, "1;37", "ZAVI");
    out += " v1.01";
    out += kSharpS;
    out += ' ';
    out += kBlackSquare;
    out += "=-\n";
    return out;
}

void drawColourPreview(SetupConsole& console, const ColourSet& colours, bool showsSecurityLevel) {
    clearDialogue(console);
    writeDialogue(console, colourPreviewText(colours, showsSecurityLevel));
}

std::string_view paletteMenuText() {
    return kPaletteMenu;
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
