#include "web/html_page.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "generator/bulletin.h"
#include "generator/row_format.h"
#include "platform/cp437.h"
#include "web/vga_colours.h"

namespace zavi {

namespace {

// The class of each column's span, in the order of the row's cells.
constexpr std::array<std::string_view, kCallerRowColumns.size()> kCallerCellClasses = {
    "name", "from", "is", "node", "bps", "last"};
constexpr std::array<std::string_view, kFreeNodeRowColumns.size()> kFreeNodeCellClasses = {
    "words", "text", "node"};

// Bytes of the colour bulletin that the host takes for its own and that show
// nothing: the header code, the clear code and the pause code.
constexpr std::string_view kHostCodes = "\x03\x0C\x10";

constexpr char kEscape = '\x1B';

// A text from the files as HTML text: code page 437 as UTF-8, the five
// characters that could make markup as references. A control byte, which
// has no place in HTML text, is a blank, and so keeps its column.
std::string escapedText(std::string_view cp437) {
    std::string html;
    for (char byte : cp437) {
        switch (byte) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                if (isControlByte(byte)) {
                    html += ' ';
                } else {
                    html += cp437ToUtf8(std::string_view(&byte, 1));
                }
        }
    }
    return html;
}

// The page's text as it is built, and the colours the bulletin's sequences
// have set so far: like a terminal's, they hold from line to line.
struct PageText {
    std::string html;
    SgrState colours;
};

// The classes of the colours now, empty for the terminal's own.
std::string colourClasses(const SgrState& state) {
    const ShownColours shown = shownColours(state);
    std::string classes;
    auto add = [&](std::string_view name) {
        if (!classes.empty()) {
            classes += ' ';
        }
        classes += name;
    };
    if (shown.foreground != kDefaultForeground) {
        add("f" + std::to_string(shown.foreground));
    }
    if (shown.background != kDefaultBackground) {
        add("b" + std::to_string(shown.background));
    }
    if (shown.blink) {
        add("k");
    }
    return classes;
}

// Appends code page 437 text in the colours now, in a span of `cellClass`
// and the colour classes when there are any.
void appendText(PageText& page, std::string_view cp437, std::string_view cellClass = {}) {
    if (cp437.empty() && cellClass.empty()) {
        return;
    }
    std::string classes(cellClass);
    const std::string colours = colourClasses(page.colours);
    if (!colours.empty()) {
        classes += classes.empty() ? colours : " " + colours;
    }
    if (classes.empty()) {
        page.html += escapedText(cp437);
        return;
    }
    page.html += "<span class=\"" + classes + "\">" + escapedText(cp437) + "</span>";
}

// Appends one line of the colour bulletin as the screen shows it: SGR
// sequences change the colours, a cursor-forward sequence leaves blanks in
// the screen's own colours, the host's codes and the line end show nothing.
void appendColourBytes(PageText& page, std::string_view bytes) {
    std::string run;
    auto flush = [&] {
        appendText(page, run);
        run.clear();
    };
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte == kEscape && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            // Parameter bytes, intermediate bytes, one final byte.
            std::size_t end = at + 2;
            while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) {
                ++end;
            }
            const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
            const std::size_t intermediates = end;
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) {
                ++end;
            }
            if (end == bytes.size()) {
                break;
            }
            const bool plain = end == intermediates;
            flush();
            if (plain && bytes[end] == 'm') {
                applySgr(page.colours, parameters);
            } else if (plain && bytes[end] == 'C') {
                const int count = std::max(1, std::atoi(std::string(parameters).c_str()));
                page.html += std::string(static_cast<std::size_t>(count), ' ');
            }
            at = end;
        } else if (byte != '\r' && byte != '\n' &&
                   kHostCodes.find(byte) == std::string_view::npos) {
            run += byte;
        }
    }
    flush();
}

void appendFrameLine(PageText& page, std::string_view element, std::string_view classes,
                     const RowElement& line) {
    page.html += "<" + std::string(element) + " class=\"" + std::string(classes) + "\">";
    appendColourBytes(page, line.colour);
    page.html += "</" + std::string(element) + ">\n";
}

// A row from its cells: the opening blank in the colours before the cell,
// then the cell's own colour sequence, value and reset, as in the colour
// bulletin.
void appendRow(PageText& page, const NodeRow& row, const ColourSet& colours) {
    std::string classes = row.hasCaller ? "row caller" : "row free";
    if (row.refused) {
        classes += " refused";
    }
    page.html += "<div class=\"" + classes + "\" id=\"node-" + std::to_string(row.node) + "\">";
    const std::vector<RowCell> cells = rowCells(row, colours);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const RowCell& cell = cells[index];
        if (cell.column.openingBlank) {
            appendText(page, " ");
        }
        if (!cell.colourCode.empty()) {
            applySgr(page.colours, cell.colourCode);
        }
        const std::string_view cellClass =
            row.hasCaller ? kCallerCellClasses.at(index) : kFreeNodeCellClasses.at(index);
        appendText(page, filledValue(cell), cellClass);
        if (cell.resetAfter) {
            page.colours = SgrState{};
        }
    }
    page.html += "</div>\n";
}

std::string styleSheet() {
    std::string css =
        "html,body{margin:0;background:#000000;color:" +
        std::string(vgaColourHex(kDefaultForeground)) +
        "}\n"
        "body{padding:1em}\n"
        ".bulletin{font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,"
        "\"Courier New\",monospace;font-size:16px;line-height:1.25;overflow-x:auto}\n"
        ".bulletin>*{margin:0;font:inherit;white-space:pre}\n"
        ".made{font-family:sans-serif;font-size:12px;margin:1em 0 0}\n"
        ".k{animation:blink 1s step-end infinite}\n"
        "@keyframes blink{50%{color:transparent}}\n"
        "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
    for (int colour = 0; colour < kVgaColourCount; ++colour) {
        css += ".f" + std::to_string(colour) + "{color:" + std::string(vgaColourHex(colour)) + "}";
    }
    css += "\n";
    for (int colour = 0; colour < 8; ++colour) {
        css += ".b" + std::to_string(colour) +
               "{background-color:" + std::string(vgaColourHex(colour)) + "}";
    }
    return css + "\n";
}

// "2026-12-22 13:05:09 +01:00"
std::string shownTime(const LocalTime& time) {
    std::string iso = isoTime(time);
    iso[10] = ' ';
    iso.insert(19, " ");
    return iso;
}

}  // namespace

std::string htmlPage(const WebBoard& board, const PageOptions& options) {
    std::string html =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; img-src data:; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    if (options.refreshSeconds) {
        html += "<meta http-equiv=\"refresh\" content=\"" +
                std::to_string(*options.refreshSeconds) + "\">\n";
    }
    html += "<title>Who is logged on " + escapedText(board.boardName) + " now?</title>\n";
    // An empty icon, so that a browser asks the server for none.
    html += "<link rel=\"icon\" href=\"data:,\">\n";
    html += "<style>\n" + styleSheet() + "</style>\n</head>\n<body>\n<main class=\"bulletin\">\n";

    PageText page;
    const ColourSet& colours = board.config.colours;
    // The header is drawn from the colour bulletin's bytes, in which the
    // board's name stands as it is; a control byte in it must stay text.
    std::string name = board.boardName;
    std::replace_if(
        name.begin(), name.end(),
        [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7F'; }, ' ');
    appendFrameLine(page, "h1", "line header", headerLine(name, colours));
    appendFrameLine(page, "div", "line rule", doubleRuleLine(colours));
    appendFrameLine(page, "div", "line titles", columnTitlesLine(board.config));
    appendFrameLine(page, "div", "line rule", singleRuleLine(colours));
    for (const NodeRow& row : board.rows) {
        appendRow(page, row, colours);
    }
    appendFrameLine(page, "div", "line rule", doubleRuleLine(colours));
    appendFrameLine(page, "div", "line version", versionLine());
    html += page.html;

    html += "</main>\n<p class=\"made\">Made <time datetime=\"" + isoTime(board.madeAt) + "\">" +
            shownTime(board.madeAt) + "</time></p>\n</body>\n</html>\n";
    return html;
}

}  // namespace zavi
