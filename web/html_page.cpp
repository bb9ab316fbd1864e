#include "web/html_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "board/frame_lines.h"
#include "board/row_format.h"
#include "platform/ascii_case.h"
#include "platform/cp437.h"
#include "web/live_script.h"
#include "web/page_style.h"
#include "web/shown_text.h"
#include "web/vga_colours.h"

namespace zavi {

namespace {

// The class of each column's cell, in the order of the row's cells.
constexpr std::array<std::string_view, kCallerRowColumns.size()> kCallerCellClasses = {
    "name", "from", "is", "node", "bps", "last"};
constexpr std::array<std::string_view, kFreeNodeRowColumns.size()> kFreeNodeCellClasses = {
    "words", "text", "node"};

// The block's own colours: the terminal's, light grey on black.
const ShownColours kBlockColours{};

// ---- Text and markup -----------------------------------------------------------

// The reference that stands for a character that could make markup, or
// nothing for any other character.
std::optional<std::string_view> referenceFor(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        default:
            return std::nullopt;
    }
}

// A text from the files as HTML text: code page 437 as UTF-8, the five
// characters that could make markup as references. A control byte, which
// has no place in HTML text, is a blank, and so keeps its column.
std::string escapedText(std::string_view cp437) {
    std::string html;
    for (char byte : cp437) {
        if (const std::optional<std::string_view> reference = referenceFor(byte)) {
            html += *reference;
        } else if (isControlByte(byte)) {
            html += ' ';
        } else {
            html += cp437ToUtf8(std::string_view(&byte, 1));
        }
    }
    return html;
}

// A text that is UTF-8 already (the policy, a URL) as the value of an
// attribute, which this page always quotes with '"': the characters that
// could end the value or start a reference or a tag, as references (a "'"
// stays, so that the policy's sources read as they are).
std::string attributeValue(std::string_view utf8) {
    std::string html;
    for (char c : utf8) {
        const std::optional<std::string_view> reference =
            c == '\'' ? std::nullopt : referenceFor(c);
        html += reference ? *reference : std::string_view(&c, 1);
    }
    return html;
}

// Class names separated by blanks, the empty ones left out.
std::string classList(std::initializer_list<std::string_view> names) {
    std::string list;
    for (std::string_view name : names) {
        if (!name.empty()) {
            list += list.empty() ? "" : " ";
            list += name;
        }
    }
    return list;
}

// The classes of shown colours: fN the foreground, bN the background, k
// blinking. Without `all`, only what differs from the block's own colours.
std::string colourClasses(const ShownColours& shown, bool all = false) {
    std::string foreground;
    std::string background;
    if (all || shown.foreground != kBlockColours.foreground) {
        foreground = "f" + std::to_string(shown.foreground);
    }
    if (all || shown.background != kBlockColours.background) {
        background = "b" + std::to_string(shown.background);
    }
    return classList({foreground, background, shown.blink ? "k" : ""});
}

std::string spanned(std::string_view cp437, const std::string& classes) {
    if (classes.empty()) {
        return escapedText(cp437);
    }
    return "<span class=\"" + classes + "\">" + escapedText(cp437) + "</span>";
}

// ---- The frame ---------------------------------------------------------------------

// Characters that only draw the frame: the rules, the marks around the
// header's words and the version, and the blanks between them.
bool isFrameDecoration(char byte) {
    return byte == glyph::kDoubleHorizontal || byte == glyph::kHorizontal ||
           byte == glyph::kTripleBar || byte == glyph::kBlackSquare || byte == '-' || byte == '=' ||
           byte == ' ';
}

// A line of the frame in its colours, the decoration at its start and end
// hidden from screen readers, so that they read the words alone.
std::string frameLineHtml(const std::vector<ShownRun>& runs) {
    std::string text;
    for (const ShownRun& run : runs) {
        text += run.text;
    }
    std::size_t words = 0;
    while (words < text.size() && isFrameDecoration(text[words])) {
        ++words;
    }
    std::size_t wordsEnd = text.size();
    while (wordsEnd > words && isFrameDecoration(text[wordsEnd - 1])) {
        --wordsEnd;
    }
    // The runs' characters from `from` to `to`, each in its colours.
    auto part = [&](std::size_t from, std::size_t to) {
        std::string html;
        std::size_t at = 0;
        for (const ShownRun& run : runs) {
            const std::size_t begin = std::max(from, at);
            const std::size_t end = std::min(to, at + run.text.size());
            if (begin < end) {
                html += spanned(std::string_view(run.text).substr(begin - at, end - begin),
                                colourClasses(shownColours(run.colours)));
            }
            at += run.text.size();
        }
        return html;
    };
    auto hidden = [](const std::string& html) {
        return html.empty() ? html : "<span aria-hidden=\"true\">" + html + "</span>";
    };
    return hidden(part(0, words)) + part(words, wordsEnd) + hidden(part(wordsEnd, text.size()));
}

// ---- The column titles -------------------------------------------------------------

// A column title: its word and where its header stands in the titles line.
struct ColumnTitle {
    std::string word;
    std::size_t from = 0;  // columns, counted from 0
    std::size_t to = 0;
    SgrState colours;     // the word's
    SgrState gapColours;  // those of the line's first column, a blank
};

// The titles of the bulletin's titles line, one per caller column: each
// header reaches from its word to the next word (the first from the line's
// start), so the words stand where the titles line has them.
std::vector<ColumnTitle> columnTitles(const Configuration& config, SgrState& colours) {
    const std::vector<ShownRun> runs = shownRuns(columnTitlesLine(config).colour, colours);
    std::vector<ColumnTitle> titles;
    std::size_t column = 0;
    for (const ShownRun& run : runs) {
        for (char byte : run.text) {
            if (byte != ' ' && (titles.empty() || titles.back().to != column)) {
                titles.push_back(ColumnTitle{std::string(), column, column, run.colours, {}});
            }
            if (byte != ' ') {
                titles.back().word += byte;
                titles.back().to = column + 1;
            }
            ++column;
        }
    }
    for (std::size_t index = 0; index < titles.size(); ++index) {
        titles[index].to = index + 1 < titles.size() ? titles[index + 1].from : column;
    }
    if (!titles.empty()) {
        titles.front().from = 0;
        titles.front().gapColours = runs.empty() ? SgrState{} : runs.front().colours;
    }
    return titles;
}

// A quoted CSS string.
std::string cssString(std::string_view cp437) {
    std::string css = "\"";
    for (char byte : cp437) {
        if (byte == '"' || byte == '\\') {
            css += '\\';
        }
        css += byte;
    }
    return cp437ToUtf8(css) + "\"";
}

// ---- The rows ----------------------------------------------------------------------

// The gap class of an opening blank in `colours`: gN for a background
// other than black, which is the blank's own.
std::string gapClass(const SgrState& colours) {
    const int background = shownColours(colours).background;
    return background == kDefaultBackground ? std::string() : "g" + std::to_string(background);
}

struct RowHtml {
    std::string cells;  // the cells, without the row's element
    SgrState end;       // the colours after the row
};

// A row's cells from the colours `start` on, as the colour bulletin shows
// them: the opening blank of a column in the colours before it (a gap
// class), then the column's colour sequence, the value (with any sequences
// of its own) and the blanks that fill the column, in the colours the value
// leaves; an unknown activity resets the colours after itself.
RowHtml rowCellsHtml(const NodeRow& row, const ColourSet& colours, SgrState start) {
    RowHtml html{std::string(), start};
    SgrState& state = html.end;
    const std::vector<RowCell> cells = rowCells(row, colours);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const RowCell& cell = cells[index];
        const std::string gap = cell.column.openingBlank ? gapClass(state) : std::string();
        if (!cell.colourCode.empty()) {
            applySgr(state, cell.colourCode);
        }
        const SgrState before = state;
        const std::vector<ShownRun> runs = shownRuns(webText(cell.value), state);
        const ShownColours padding = shownColours(state);
        std::string value;
        if (runs.size() == 1 && runs.front().colours == before && before == state) {
            value = escapedText(runs.front().text);
        } else {
            for (const ShownRun& run : runs) {
                const ShownColours shown = shownColours(run.colours);
                value += spanned(run.text, shown == padding ? "" : colourClasses(shown, true));
            }
        }
        const std::string_view cellClass =
            row.hasCaller ? kCallerCellClasses.at(index) : kFreeNodeCellClasses.at(index);
        // A free node's text stands under From and Is: a screen reader reads
        // it under both, and the node under Node.
        const std::string span = !row.hasCaller && cellClass == "text" ? " colspan=\"2\"" : "";
        html.cells += "<td role=\"cell\" class=\"" +
                      classList({cellClass, colourClasses(padding), gap}) + "\"" + span + ">" +
                      value + "</td>";
        if (cell.resetAfter) {
            state = SgrState{};
        }
    }
    return html;
}

std::string rowClasses(const NodeRow& row) {
    return row.hasCaller ? "row caller" : (row.refused ? "row free refused" : "row free");
}

// ---- The style sheet ---------------------------------------------------------------

// The style sheet of the block, every rule under .zavi: what is the same for
// every board (page_style.css), then the colours of the VGA palette, then
// the columns: their widths and, on a narrow screen, their labels. `titles`
// give the headers' widths, the labels and their colour.
std::string blockStyleSheet(const std::vector<ColumnTitle>& titles) {
    std::string css(kPageStyle);
    const std::string black(vgaColourHex(kDefaultBackground));
    css += ".zavi{color:" + std::string(vgaColourHex(kDefaultForeground)) + ";background:" + black +
           "}\n";
    // A column's opening blank, in the colours before it (gN).
    css += ".zavi .row td::before,.zavi .titles th:first-child::before{background:" + black + "}";
    for (int colour = 1; colour < 8; ++colour) {
        const std::string gap = ".g" + std::to_string(colour) + "::before";
        css += ".zavi .row " + gap + ",.zavi .titles " + gap +
               "{background:" + std::string(vgaColourHex(colour)) + "}";
    }
    css += "\n";
    for (int colour = 0; colour < kVgaColourCount; ++colour) {
        css += ".zavi .f" + std::to_string(colour) + "{color:" + std::string(vgaColourHex(colour)) +
               "}";
    }
    css += "\n";
    for (int colour = 0; colour < 8; ++colour) {
        css += ".zavi .b" + std::to_string(colour) +
               "{background-color:" + std::string(vgaColourHex(colour)) + "}";
    }
    // More contrast: the foregrounds too dark on black are lifted, where
    // they stand on black.
    css += "\n@media (prefers-contrast:more){";
    for (int colour = 0; colour < kVgaColourCount; ++colour) {
        const std::string lifted = liftedColourHex(colour);
        if (lifted != vgaColourHex(colour)) {
            css += ".zavi .f" + std::to_string(colour) +
                   ":not(.b1,.b2,.b3,.b4,.b5,.b6,.b7){color:" + lifted + "}";
        }
    }
    css += "}\n";
    // Each column at least as wide as in the bulletin, its opening blank
    // included; a wider value pushes the rest of its row to the right.
    auto addColumns = [&](const auto& columns, const auto& classes) {
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const RowColumn& column = columns[index];
            const std::string selector = ".zavi .row ." + std::string(classes[index]);
            css += selector +
                   "{min-width:" + std::to_string(column.width + (column.openingBlank ? 1 : 0)) +
                   "ch" + (column.alignment == Alignment::kRight ? ";text-align:right" : "") + "}";
            if (!column.openingBlank) {
                css += selector + "::before{content:none}";
            }
        }
        css += "\n";
    };
    addColumns(kCallerRowColumns, kCallerCellClasses);
    addColumns(kFreeNodeRowColumns, kFreeNodeCellClasses);
    for (std::size_t index = 0; index < titles.size() && index < kCallerCellClasses.size();
         ++index) {
        css += ".zavi .titles ." + std::string(kCallerCellClasses[index]) +
               "{width:" + std::to_string(titles[index].to - titles[index].from) + "ch}";
    }
    // Narrower than the bulletin's 80 columns, each field after its
    // column's title, in the titles' colour.
    const std::string titleColour(vgaColourHex(
        titles.empty() ? kDefaultForeground : shownColours(titles[0].colours).foreground));
    css += "\n@container zavi (width < 80ch){.zavi.zavi .row td::before{color:" + titleColour + "}";
    for (std::size_t index = 0; index < titles.size() && index < kCallerCellClasses.size();
         ++index) {
        const std::string label = cssString(titles[index].word);
        css += ".zavi.zavi .row ." + std::string(kCallerCellClasses[index]) +
               "::before{content:" + label + ";content:" + label + "/\"\"}";
    }
    css += "}\n";
    return css;
}

std::string pageStyleSheet() {
    return "html,body{margin:0;background:" + std::string(vgaColourHex(kDefaultBackground)) +
           ";color-scheme:dark}\n";
}

// ---- The live page's states --------------------------------------------------------

// The colour states rows may start in, numbered in the order first met.
class StateNumbers {
  public:
    int numberOf(const SgrState& state) {
        const auto found = std::find(states_.begin(), states_.end(), state);
        if (found != states_.end()) {
            return static_cast<int>(found - states_.begin());
        }
        states_.push_back(state);
        return static_cast<int>(states_.size()) - 1;
    }
    const std::vector<SgrState>& states() const { return states_; }

  private:
    std::vector<SgrState> states_;
};

// The key a live page finds a row's look under: its kind (c a caller, u a
// caller whose activity is unknown, f a free node) and the number of the
// colour state it starts in.
std::string rowKey(const NodeRow& row, int start) {
    const char kind = !row.hasCaller ? 'f' : (row.activityKnown ? 'c' : 'u');
    return kind + std::to_string(start);
}

// What a live page's script needs besides the rows: a row for each kind of
// caller in each state a row may start in, and every free node's row for
// the nodes the page does not show free.
struct LiveTemplates {
    std::string html;
    std::string gapClasses;  // a JSON array: the gap class of each state
};

// The text a free node's row shows, as the JSON document gives it.
std::string shownFreeText(const NodeRow& row) {
    return escapedText(webText(shownCharacters(row.freeNodeText)));
}

// ---- The block ---------------------------------------------------------------------

std::string base64(std::string_view bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t index = 0; index < 3; ++index) {
            group =
                group << 8 | (index < left ? static_cast<unsigned char>(bytes[at + index]) : 0u);
        }
        for (std::size_t index = 0; index < 4; ++index) {
            text += index <= left ? kDigits[(group >> (18 - 6 * index)) & 63] : '=';
        }
    }
    return text;
}

// The live script's SHA-256 digest in base64, as a policy names it.
std::string liveScriptHash() {
    std::string digest;
    for (std::size_t at = 0; at + 1 < kLiveScriptSha256.size(); at += 2) {
        digest +=
            static_cast<char>(std::stoi(std::string(kLiveScriptSha256.substr(at, 2)), nullptr, 16));
    }
    return "sha256-" + base64(digest);
}

// "2026-12-22 13:05:09 +01:00"
std::string shownTime(const LocalTime& time) {
    std::string iso = isoTime(time);
    iso[10] = ' ';
    iso.insert(19, " ");
    return iso;
}

enum class BlockKind { kPage, kFragment };

// The board's header line with its name, as the page shows it: a control
// byte in the name stays text.
RowElement boardHeaderLine(const WebBoard& board) {
    std::string name = board.boardName;
    std::replace_if(name.begin(), name.end(), isControlByte, ' ');
    return headerLine(name, board.config.colours);
}

// The column titles in the colours the header and the first rule leave.
std::vector<ColumnTitle> titlesOf(const WebBoard& board) {
    SgrState colours;
    shownRuns(boardHeaderLine(board).colour, colours);
    shownRuns(doubleRuleLine(board.config.colours).colour, colours);
    return columnTitles(board.config, colours);
}

// The ids of a block.
struct BlockIds {
    std::string title;
    std::string summary;
    std::string row;  // followed by the node's number
};

BlockIds blockIds(const std::optional<std::string>& prefix) {
    if (!prefix) {
        return BlockIds{"zavi-title", "zavi-summary", "node-"};
    }
    return BlockIds{*prefix + "-title", *prefix + "-summary", *prefix + "-node-"};
}

// The block: heading, rules, the table, the version line, the summary and
// when it was made; for a live page the data its script reads.
std::string block(const WebBoard& board, const PageOptions& options, BlockKind kind) {
    const ColourSet& colours = board.config.colours;
    const bool live = kind == BlockKind::kPage && options.live;
    const BlockIds ids = blockIds(options.idPrefix);
    SgrState state;

    // A site's page that includes the fragment has a heading of its own.
    const std::string heading = kind == BlockKind::kPage ? "h1" : "h2";
    std::string lines = "<" + heading + " class=\"line header\" id=\"" + ids.title + "\">" +
                        frameLineHtml(shownRuns(boardHeaderLine(board).colour, state)) + "</" +
                        heading + ">\n";
    auto rule = [&](const RowElement& line) {
        return frameLineHtml(shownRuns(line.colour, state));
    };
    lines += "<div class=\"line rule\" aria-hidden=\"true\">" + rule(doubleRuleLine(colours)) +
             "</div>\n";

    const std::vector<ColumnTitle> titles = columnTitles(board.config, state);
    std::string table = "<table role=\"table\" aria-labelledby=\"" + ids.title +
                        "\" aria-describedby=\"" + ids.summary +
                        "\">\n"
                        "<thead role=\"rowgroup\">\n<tr role=\"row\" class=\"line titles\">";
    for (std::size_t index = 0; index < titles.size() && index < kCallerCellClasses.size();
         ++index) {
        const ColumnTitle& title = titles[index];
        table += "<th role=\"columnheader\" scope=\"col\" class=\"" +
                 classList({kCallerCellClasses[index], colourClasses(shownColours(title.colours)),
                            index == 0 ? gapClass(title.gapColours) : ""}) +
                 "\">" + escapedText(title.word) + "</th>";
    }
    table += "</tr>\n<tr class=\"line rule\" aria-hidden=\"true\"><td colspan=\"" +
             std::to_string(kCallerCellClasses.size()) + "\">" + rule(singleRuleLine(colours)) +
             "</td></tr>\n</thead>\n<tbody role=\"rowgroup\">\n";

    StateNumbers states;
    const int first = states.numberOf(state);
    for (const NodeRow& row : board.rows) {
        const int start = states.numberOf(state);
        const RowHtml cells = rowCellsHtml(row, colours, state);
        state = cells.end;
        if (options.hideIdle && !row.hasCaller) {
            continue;
        }
        std::string attributes;
        if (live) {
            attributes = " data-k=\"" + rowKey(row, start) + "\" data-e=\"" +
                         std::to_string(states.numberOf(cells.end)) + "\"";
            if (!row.hasCaller) {
                attributes += " data-text=\"" + shownFreeText(row) + "\"";
            }
        }
        table += "<tr role=\"row\" class=\"" + rowClasses(row) + "\" id=\"" + ids.row +
                 std::to_string(row.node) + "\"" + attributes + ">" + cells.cells + "</tr>\n";
    }
    table += "</tbody>\n</table>\n";

    std::string footer = "<div class=\"line rule\" aria-hidden=\"true\">" +
                         rule(doubleRuleLine(colours)) + "</div>\n<p class=\"line version\">" +
                         frameLineHtml(shownRuns(versionLine().colour, state)) + "</p>\n";
    const std::size_t count = board.rows.size();
    footer += "<p class=\"summary\" id=\"" + ids.summary + "\"><span class=\"in-use\">" +
              std::to_string(nodesInUse(board)) + "</span> of " + std::to_string(count) +
              (count == 1 ? " node" : " nodes") + " in use</p>\n";
    const std::string time =
        "<time datetime=\"" + isoTime(board.madeAt) + "\">" + shownTime(board.madeAt) + "</time>";
    if (!live) {
        footer += "<p class=\"made\">Made " + time + "</p>\n";
        return "<section class=\"zavi\" aria-labelledby=\"" + ids.title + "\">\n" + lines + table +
               footer + "</section>\n";
    }
    footer += "<p class=\"made\">Last updated " + time +
              "<span class=\"state\" role=\"status\"></span><button type=\"button\" "
              "class=\"pause\" hidden>Pause updates</button></p>\n";

    // The looks a row may take when the document says it changed: for every
    // state a row may start in (those of the rows, those the rows lead to),
    // a caller's row of either kind; every node's free row it does not show.
    std::string templates;
    for (const NodeRow& row : board.rows) {
        if (row.hasCaller || options.hideIdle) {
            NodeRow free = row;
            free.hasCaller = false;
            const RowHtml cells = rowCellsHtml(free, colours, SgrState{});
            templates += "<template data-node=\"" + std::to_string(row.node) + "\" data-e=\"" +
                         std::to_string(states.numberOf(cells.end)) + "\" data-text=\"" +
                         shownFreeText(free) + "\"><tr role=\"row\" class=\"" + rowClasses(free) +
                         "\">" + cells.cells + "</tr></template>\n";
        }
    }
    for (std::size_t number = 0; number < states.states().size(); ++number) {
        const SgrState start = states.states()[number];
        for (bool known : {true, false}) {
            NodeRow caller;
            caller.hasCaller = true;
            caller.activityKnown = known;
            const RowHtml cells = rowCellsHtml(caller, colours, start);
            templates += "<template data-k=\"" + rowKey(caller, static_cast<int>(number)) +
                         "\" data-e=\"" + std::to_string(states.numberOf(cells.end)) +
                         "\"><tr role=\"row\" class=\"row caller\">" + cells.cells +
                         "</tr></template>\n";
        }
    }
    std::string gaps = "[";
    for (const SgrState& start : states.states()) {
        gaps += (gaps.size() > 1 ? ",\"" : "\"") + gapClass(start) + "\"";
    }
    gaps += "]";

    const LiveUpdates& updates = *options.live;
    return "<section class=\"zavi\" aria-labelledby=\"" + ids.title + "\" data-live=\"" +
           std::to_string(updates.seconds) + "\" data-json=\"" + attributeValue(updates.jsonUrl) +
           "\" data-board=\"" + escapedText(board.boardName) + "\" data-last-field=\"" +
           std::string(lastFieldKind(board.config.showsSecurityLevel())) + "\" data-nodes=\"" +
           std::to_string(board.rows.size()) + "\" data-made=\"" + isoTime(board.madeAt) +
           "\" data-stale-after=\"" + std::to_string(2 * kRewriteSeconds + updates.seconds) +
           "\" data-start=\"" + std::to_string(first) + "\" data-gaps=\"" + escapedText(gaps) +
           "\" data-row-id=\"" + ids.row + "\"" + (options.hideIdle ? " data-hide-idle=\"\"" : "") +
           ">\n" + lines + table + footer + templates + "</section>\n";
}

}  // namespace

bool isIdPrefix(std::string_view prefix) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !prefix.empty() && prefix.size() <= kIdPrefixLimit && letter(prefix.front()) &&
           std::all_of(prefix.begin(), prefix.end(), [&](char c) {
               return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
           });
}

std::optional<std::string> stylesheetSource(std::string_view url) {
    if (url.empty() || std::any_of(url.begin(), url.end(), [](char c) {
            return isControlByte(c) || c == ' ' || c == '"' || c == '\'' || c == '\\' || c == ';' ||
                   c == ',' || c == '&' || c == '<' || c == '>' ||
                   static_cast<unsigned char>(c) >= 0x80;
        })) {
        return std::nullopt;
    }
    const std::string_view address = url.substr(0, url.find_first_of("?#"));
    const std::size_t colon = url.find(':');
    const std::size_t slash = url.find('/');
    if (url.starts_with("//")) {
        return std::string(address.substr(2));
    }
    if (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon)) {
        return std::string("'self'");
    }
    const std::string scheme = upperCase(std::string(url.substr(0, colon)));
    if ((scheme == "HTTP" || scheme == "HTTPS") && url.substr(colon).starts_with("://") &&
        address.size() > colon + 3) {
        return std::string(address);
    }
    return std::nullopt;
}

std::string htmlPage(const WebBoard& board, const PageOptions& options) {
    std::string policy = "default-src 'none'; style-src 'unsafe-inline'";
    if (options.stylesheetUrl) {
        policy += " " + stylesheetSource(*options.stylesheetUrl).value_or("'none'");
    }
    policy += "; img-src data:; base-uri 'none'; form-action 'none'";
    if (options.live) {
        policy += "; script-src '" + liveScriptHash() + "'; connect-src 'self'";
    }
    std::string html =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
        attributeValue(policy) +
        "\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"dark\">\n";
    if (options.refreshSeconds) {
        html += "<meta http-equiv=\"refresh\" content=\"" +
                std::to_string(*options.refreshSeconds) + "\">\n";
    }
    html += "<title>Who is logged on " + escapedText(board.boardName) + " now?</title>\n";
    // An empty icon, so that a browser asks the server for none.
    html += "<link rel=\"icon\" href=\"data:,\">\n";
    html += "<style>\n" + pageStyleSheet() + blockStyleSheet(titlesOf(board)) + "</style>\n";
    if (options.stylesheetUrl) {
        html +=
            "<link rel=\"stylesheet\" href=\"" + attributeValue(*options.stylesheetUrl) + "\">\n";
    }
    html += "</head>\n<body>\n<main>\n" + block(board, options, BlockKind::kPage) + "</main>\n";
    if (options.live) {
        html += "<script>" + std::string(kLiveScript) + "</script>\n";
    }
    return html + "</body>\n</html>\n";
}

std::string htmlFragment(const WebBoard& board, const PageOptions& options) {
    PageOptions fragment;
    fragment.hideIdle = options.hideIdle;
    fragment.idPrefix = options.idPrefix;
    std::string html = block(board, fragment, BlockKind::kFragment);
    // The style sheet goes inside the block, so that the block is whole.
    html.insert(html.find('\n') + 1, "<style>\n" + blockStyleSheet(titlesOf(board)) + "</style>\n");
    return html;
}

}  // namespace zavi
