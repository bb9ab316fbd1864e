// The web page made from row records, without disk: what it holds and what
// it never holds, its table and what it hides from screen readers, the
// colours of its cells as the colour bulletin's sequences leave them (the
// sysop's own codes in node texts included), the texts it escapes, and the
// choices of the command line: a summary, idle nodes left out, a site's
// style sheet, a fragment, a live page.
#include "web/html_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "support/page_text.h"
#include "web/vga_colours.h"

namespace zavi {
namespace {

using testing::PageCell;
using testing::PageLine;
using testing::pageLines;
using testing::shownText;
using testing::spokenText;

NodeRow callerRow(int node, std::string name, std::uint8_t code = 'L', bool known = true) {
    NodeRow row;
    row.node = node;
    row.hasCaller = true;
    row.name = std::move(name);
    row.city = "Whitby";
    row.activityCode = code;
    row.activity = known ? "Logging On" : "Error - tell Sysop!";
    row.activityKnown = known;
    row.speed = "14400 ";
    row.lastField = LastField::kCalls;
    row.lastFieldValue = 3;
    row.freeNodeText = "Waiting";
    return row;
}

NodeRow freeRow(int node, std::string text, bool refused = false) {
    NodeRow row;
    row.node = node;
    row.refused = refused;
    row.freeNodeText = std::move(text);
    return row;
}

WebBoard sampleBoard() {
    WebBoard board;
    board.boardName = "The Lighthouse BBS";
    board.config.colours = defaultColours();
    board.config.lastFieldChoice = "T";
    board.rows = {callerRow(1, "Marcus Holloway"), freeRow(2, "Free for a caller")};
    board.madeAt = LocalTime{2026, 12, 22, 13, 5, 9, 2, 60};
    return board;
}

PageOptions liveOptions() {
    PageOptions options;
    options.live = LiveUpdates{30, "who.json"};
    return options;
}

// The line of node `node`, or an empty one.
PageLine rowOf(const std::string& html, int node) {
    for (const PageLine& line : pageLines(html)) {
        if (line.node == node) {
            return line;
        }
    }
    return PageLine{};
}

// The classes of the cell of `cellClass` in the row of `node`.
std::string cellClasses(const std::string& html, int node, const std::string& cellClass) {
    for (const PageCell& cell : rowOf(html, node).cells) {
        if (cell.classes == cellClass || cell.classes.starts_with(cellClass + " ")) {
            return cell.classes;
        }
    }
    return "no cell";
}

// The texts of a row's cells.
std::vector<std::string> cellTexts(const PageLine& line) {
    std::vector<std::string> texts;
    for (const PageCell& cell : line.cells) {
        texts.push_back(cell.text);
    }
    return texts;
}

// The page's content security policy, as a browser reads it.
std::string policyOf(const std::string& html) {
    std::smatch match;
    std::regex_search(
        html, match,
        std::regex("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\">"));
    return shownText(match[1]);
}

// Every start tag of the markup (what the style and the script elements
// hold left out) is a name and attributes, each value quoted with '"' and
// holding no '<', '>' or '"', and no '&' but at the start of one of the
// references the page writes: no value can end early, start a tag, or turn
// into characters it did not say.
void expectEveryAttributeEscaped(std::string html) {
    for (const char* element : {"style", "script"}) {
        const std::string open = std::string("<") + element + ">";
        const std::string close = std::string("</") + element + ">";
        for (std::size_t at = 0; (at = html.find(open, at)) != std::string::npos;) {
            const std::size_t end = html.find(close, at);
            ASSERT_NE(end, std::string::npos) << element;
            html.erase(at + open.size(), end - at - open.size());
            at += open.size();
        }
    }
    const std::regex kTag(
        "^<[a-z][a-z0-9]*((\\s+[a-z][a-z-]*(=\"([^\"<>&]|&(amp|lt|gt|quot|#39);)*\")?)*)>");
    for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
        const std::string rest = html.substr(at, 2000);
        if (rest.starts_with("</") || rest.starts_with("<!")) {
            continue;
        }
        EXPECT_TRUE(std::regex_search(rest, kTag)) << rest.substr(0, 200);
    }
}

TEST(HtmlPage, HoldsItsStyleAndNothingThatRunsOrFetches) {
    const std::string html = htmlPage(sampleBoard(), PageOptions{});
    EXPECT_TRUE(
        html.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
    EXPECT_EQ(policyOf(html),
              "default-src 'none'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; "
              "form-action 'none'");
    EXPECT_NE(html.find("<style>"), std::string::npos);
    for (const char* absent : {"<script", "<link rel=\"stylesheet\"", "<img", "url(",
                               "http:", "https:", "@import", "refresh", "<template", "<button"}) {
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(html.find("<title>Who is logged on The Lighthouse BBS now?</title>"),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"made\">Made <time datetime=\"2026-12-22T13:05:09+01:00\">"
                        "2026-12-22 13:05:09 +01:00</time></p>"),
              std::string::npos);
}

// A dark page: the browser is told so and recolours nothing; sizes follow
// the reader's font size.
TEST(HtmlPage, SaysItIsDarkAndSizesItsTextInRem) {
    const std::string html = htmlPage(sampleBoard(), PageOptions{});
    EXPECT_NE(html.find("<meta name=\"color-scheme\" content=\"dark\">"), std::string::npos);
    EXPECT_NE(html.find(";color-scheme:dark;"), std::string::npos);
    EXPECT_NE(html.find("font:1rem/1.25 "), std::string::npos);
    const std::regex kSize("(font-size|padding|margin):([^;}]*)");
    for (std::sregex_iterator size(html.begin(), html.end(), kSize), end; size != end; ++size) {
        EXPECT_TRUE(std::regex_match((*size)[2].str(), std::regex("([.0-9]+(rem|em)|0)( |$)*.*")))
            << (*size)[0];
        EXPECT_EQ((*size)[2].str().find("px"), std::string::npos) << (*size)[0];
    }
}

TEST(HtmlPage, ARefreshTimeMakesThePageReloadItself) {
    PageOptions options;
    options.refreshSeconds = 45;
    const std::string html = htmlPage(sampleBoard(), options);
    EXPECT_NE(html.find("<meta http-equiv=\"refresh\" content=\"45\">"), std::string::npos);
}

// One table: column headers, then one row per node with one cell per
// column; the rules and the marks around the words are hidden, so that the
// heading and the version line are read as their words alone.
TEST(HtmlPage, TheListIsATableWithHeadersAndItsDecorationIsHidden) {
    WebBoard board = sampleBoard();
    board.config.lastFieldChoice = "S";
    const std::string html = htmlPage(board, PageOptions{});
    const std::vector<PageLine> lines = pageLines(html);
    ASSERT_EQ(lines.size(), 8u);

    EXPECT_EQ(lines[0].element, "h1");
    EXPECT_EQ(lines[0].text,
              "                  \u2261 Who is logged on The Lighthouse BBS now? \u2261");
    const std::size_t heading = html.find("<h1");
    EXPECT_EQ(spokenText(html.substr(heading, html.find("</h1>") - heading)),
              "Who is logged on The Lighthouse BBS now?");
    const std::size_t version = html.find("<p class=\"line version\">");
    EXPECT_EQ(spokenText(html.substr(version, html.find("</p>", version) - version)),
              "ZAVI v1.01e");
    for (std::size_t rule : {1u, 3u, 6u}) {
        EXPECT_TRUE(lines[rule].hidden) << rule;
        EXPECT_EQ(lines[rule].classes, "line rule");
    }

    EXPECT_NE(html.find("<table role=\"table\" aria-labelledby=\"zavi-title\" "
                        "aria-describedby=\"zavi-summary\">"),
              std::string::npos);
    EXPECT_EQ(lines[2].classes, "line titles");
    EXPECT_EQ(cellTexts(lines[2]),
              (std::vector<std::string>{"Caller", "From", "Is", "Node", "Bps", "Sec"}));
    EXPECT_NE(html.find("<th role=\"columnheader\" scope=\"col\" class=\"name f15\">Caller</th>"),
              std::string::npos);
    EXPECT_EQ(lines[4].element, "tr");
    EXPECT_EQ(lines[4].cells.size(), 6u);
    EXPECT_EQ(lines[5].cells.size(), 3u);
    EXPECT_NE(html.find("<tr role=\"row\" class=\"row caller\" id=\"node-1\"><td role=\"cell\" "
                        "class=\"name f11\">Marcus Holloway</td>"),
              std::string::npos);
}

// Each cell stands under the titles of the columns it spans, as a screen
// reader finds them: a free node's text under From and Is, its number under
// Node.
TEST(HtmlPage, EveryCellStandsUnderTheTitlesOfItsColumns) {
    const std::vector<PageLine> lines = pageLines(htmlPage(sampleBoard(), PageOptions{}));
    ASSERT_EQ(lines.size(), 8u);
    std::vector<std::string> titles;
    for (const PageCell& title : lines[2].cells) {
        titles.push_back(title.text);
    }
    // The titles over each cell of a row, joined by "+".
    auto headersOf = [&](const PageLine& row) {
        std::vector<std::string> headers;
        std::size_t column = 0;
        for (const PageCell& cell : row.cells) {
            std::string over;
            for (int span = 0; span < cell.columns && column < titles.size(); ++span) {
                over += (span > 0 ? "+" : "") + titles[column++];
            }
            headers.push_back(over);
        }
        return headers;
    };
    EXPECT_EQ(headersOf(lines[4]),
              (std::vector<std::string>{"Caller", "From", "Is", "Node", "Bps", "Calls"}));
    EXPECT_EQ(headersOf(lines[5]), (std::vector<std::string>{"Caller", "From+Is", "Node"}));
}

// The ids of a block, and what names and describes the list and its table
// by them: as they always were without a prefix; each beginning with the
// prefix given, for the page, the live page and the fragment alike.
TEST(HtmlPage, AnIdPrefixBeginsEveryIdOfTheBlock) {
    struct Case {
        std::optional<std::string> prefix;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {std::nullopt, {"zavi-title", "node-1", "node-2", "zavi-summary"}},
        {"retro", {"retro-title", "retro-node-1", "retro-node-2", "retro-summary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix.value_or("no prefix"));
        PageOptions plain;
        plain.idPrefix = c.prefix;
        PageOptions live = liveOptions();
        live.idPrefix = c.prefix;
        const std::string title = c.ids[0];
        const std::string summary = c.ids[3];
        for (const std::string& html :
             {htmlPage(sampleBoard(), plain), htmlPage(sampleBoard(), live),
              htmlFragment(sampleBoard(), plain)}) {
            std::vector<std::string> ids;
            const std::regex kId(" id=\"([^\"]*)\"");
            for (std::sregex_iterator id(html.begin(), html.end(), kId), end; id != end; ++id) {
                ids.push_back((*id)[1]);
            }
            EXPECT_EQ(ids, c.ids);
            EXPECT_NE(html.find("<section class=\"zavi\" aria-labelledby=\"" + title + "\""),
                      std::string::npos);
            EXPECT_NE(html.find("<table role=\"table\" aria-labelledby=\"" + title +
                                "\" aria-describedby=\"" + summary + "\">"),
                      std::string::npos);
            EXPECT_EQ(rowOf(html, 2).node, 2);
        }
        // The live page's script names the rows it makes as the page does.
        EXPECT_NE(htmlPage(sampleBoard(), live)
                      .find(" data-row-id=\"" + c.ids[1].substr(0, c.ids[1].size() - 1) + "\""),
                  std::string::npos);
    }
}

// The cells hold their values alone: the columns' filling blanks are the
// style sheet's, a value of blanks alone is empty.
TEST(HtmlPage, CellsHoldTheirValuesWithoutTheBlanksThatFillTheColumns) {
    WebBoard board = sampleBoard();
    NodeRow local = callerRow(2, "Ann");
    local.speed = "Local ";
    local.lastField = LastField::kNewCaller;
    local.lastFieldValue = 0;
    NodeRow noSpeed = callerRow(3, "Bob", 'x', false);
    noSpeed.speed = " ";
    board.rows = {callerRow(1, "Marcus Holloway"), local, noSpeed, freeRow(4, " "),
                  freeRow(5, "You do not have access to this node.", true)};
    const std::string html = htmlPage(board, PageOptions{});
    EXPECT_EQ(
        cellTexts(rowOf(html, 1)),
        (std::vector<std::string>{"Marcus Holloway", "Whitby", "Logging On", "1", "14400 ", "3"}));
    EXPECT_EQ(cellTexts(rowOf(html, 2)),
              (std::vector<std::string>{"Ann", "Whitby", "Logging On", "2", "Local ", "New!"}));
    EXPECT_EQ(cellTexts(rowOf(html, 3)),
              (std::vector<std::string>{"Bob", "Whitby", "Error - tell Sysop!", "3", "", "3"}));
    EXPECT_EQ(cellTexts(rowOf(html, 4)),
              (std::vector<std::string>{"No caller this node", "", "4"}));
    EXPECT_EQ(rowOf(html, 5).classes, "row free refused");
    EXPECT_EQ(cellTexts(rowOf(html, 5)),
              (std::vector<std::string>{"No caller this node",
                                        "You do not have access to this node.", "5"}));
    // The columns' widths, opening blank included, and their alignment.
    for (const char* rule :
         {".zavi .row .name{min-width:22ch}", ".zavi .row .from{min-width:21ch}",
          ".zavi .row .is{min-width:20ch}", ".zavi .row .node{min-width:3ch;text-align:right}",
          ".zavi .row .node::before{content:none}",
          ".zavi .row .bps{min-width:7ch;text-align:right}",
          ".zavi .row .last{min-width:5ch;text-align:right}", ".zavi .row .words{min-width:22ch}",
          ".zavi .row .text{min-width:41ch}"}) {
        EXPECT_NE(html.find(rule), std::string::npos) << rule;
    }
}

TEST(HtmlPage, CellsTakeTheColoursTheBulletinsSequencesLeave) {
    WebBoard board = sampleBoard();
    // Name bright cyan; from a plain yellow, which keeps the name's
    // brightness; activity missing from the file (a blank code), which
    // changes nothing; node blue on red.
    board.config.colours[kNameColour] = "1;36";
    board.config.colours[kFromColour] = "33";
    board.config.colours[kActivityColour] = " ";
    board.config.colours[kNodeColour] = "34;41";
    board.config.colours[kSpeedColour] = "0;32";
    board.config.colours[kLastFieldColour] = "1;5;35";
    board.rows = {callerRow(1, "Ann"), callerRow(2, "Bob", 'x', false), freeRow(3, "Free")};
    const std::string html = htmlPage(board, PageOptions{});

    EXPECT_EQ(cellClasses(html, 1, "name"), "name f11");
    EXPECT_EQ(cellClasses(html, 1, "from"), "from f14");
    EXPECT_EQ(cellClasses(html, 1, "is"), "is f14");
    EXPECT_EQ(cellClasses(html, 1, "node"), "node f9 b4");
    // The blank that opens the speed column shows in the node's colours.
    EXPECT_EQ(cellClasses(html, 1, "bps"), "bps f2 g4");
    EXPECT_EQ(cellClasses(html, 1, "last"), "last f13 k");
    // An unknown activity blinks bright red and resets after itself.
    EXPECT_EQ(cellClasses(html, 2, "is"), "is f12 k");
    EXPECT_EQ(cellClasses(html, 2, "node"), "node f1 b4");
    // A free node's words and text stand in the terminal's own colours.
    EXPECT_EQ(cellClasses(html, 3, "words"), "words");
    EXPECT_EQ(cellClasses(html, 3, "text"), "text");
    EXPECT_EQ(cellClasses(html, 3, "node"), "node f1 b4");
}

// The sysop's colour codes in a node text do on the page what they do in
// the colour bulletin: they colour what follows, into the node's column,
// and take no column; a cursor-forward sequence leaves blanks.
TEST(HtmlPage, TheSysopsColourCodesInANodeTextColourItAsInTheColourBulletin) {
    WebBoard board = sampleBoard();
    board.config.colours[kNodeColour] = "1;33";
    board.rows = {freeRow(1, "Back \x1B[5;31mat nine\x1B[0m!"), freeRow(2, "\x1B[44mBlue"),
                  freeRow(3, "a\x1B[3Cb\x1B[2Jc")};
    const std::string html = htmlPage(board, PageOptions{});
    const PageLine first = rowOf(html, 1);
    EXPECT_EQ(cellTexts(first),
              (std::vector<std::string>{"No caller this node", "Back at nine!", "1"}));
    EXPECT_NE(html.find("<td role=\"cell\" class=\"text\" colspan=\"2\">Back <span "
                        "class=\"f4 b0 k\">at nine</span>!</td>"),
              std::string::npos);
    EXPECT_EQ(cellClasses(html, 1, "node"), "node f14");
    // What the text leaves is the colour of the filling blanks and of the
    // node's column, whose own code changes only what it names.
    EXPECT_EQ(cellClasses(html, 2, "text"), "text b1");
    EXPECT_EQ(cellClasses(html, 2, "node"), "node f14 b1");
    EXPECT_EQ(cellTexts(rowOf(html, 3))[1], "a   bc");
    EXPECT_EQ(html.find("\x1B"), std::string::npos);
}

TEST(HtmlPage, RowsAreMarkedByKindAndNode) {
    WebBoard board = sampleBoard();
    board.rows = {callerRow(1, "Ann"), freeRow(2, "Free"),
                  freeRow(3, "You do not have access to this node.", true)};
    const auto lines = pageLines(htmlPage(board, PageOptions{}));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].classes, "line header");
    EXPECT_EQ(lines[4].classes, "row caller");
    EXPECT_EQ(lines[5].classes, "row free");
    EXPECT_EQ(lines[6].classes, "row free refused");
    EXPECT_EQ(lines[6].node, 3);
    EXPECT_EQ(lines[8].classes, "line version");
    EXPECT_EQ(lines[8].text, "-=\u25A0 ZAVI v1.01e \u25A0=-");
}

TEST(HtmlPage, TextsFromTheFilesAreEscapedAndControlBytesAreBlanks) {
    struct Case {
        const char* name;
        std::string text;   // as a row record or the configuration holds it, code page 437
        std::string shown;  // UTF-8
    };
    const Case cases[] = {
        {"markup", "<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"references", "&amp; &lt; &#39;", "&amp; &lt; &#39;"},
        {"quotes", "\"double\" 'single'", "\"double\" 'single'"},
        {"control bytes",
         "a\x1B(2Jb\x07\x7F"
         "c",
         "a (2Jb  c"},
        {"code page 437", "\x82\xB0\xCD\xE1\xFF", "\u00E9\u2591\u2550\u00DF\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebBoard board = sampleBoard();
        board.boardName = c.text;
        board.rows = {freeRow(1, c.text)};
        PageOptions options = liveOptions();
        options.hideIdle = true;
        for (const std::string& html : {htmlPage(board, PageOptions{}), htmlPage(board, options),
                                        htmlFragment(board, PageOptions{})}) {
            const auto lines = pageLines(html);
            ASSERT_GE(lines.size(), 6u);
            EXPECT_NE(lines[0].text.find(c.shown), std::string::npos) << lines[0].text;
            if (lines.size() == 7) {
                EXPECT_EQ(lines[4].cells.at(1).text, c.shown);
            }
            for (char byte : html) {
                const auto value = static_cast<unsigned char>(byte);
                EXPECT_TRUE(value >= 0x20 || byte == '\n') << "control byte " << int(value);
            }
            const std::string withoutScript =
                std::regex_replace(html, std::regex("<script>[^]*</script>"), "");
            EXPECT_EQ(withoutScript.find("<script"), std::string::npos);
            EXPECT_EQ(withoutScript.find("<img"), std::string::npos);
        }
        const std::string html = htmlPage(board, PageOptions{});
        const std::size_t title = html.find("<title>");
        EXPECT_EQ(shownText(html.substr(title, html.find("</title>") - title)),
                  "Who is logged on " + c.shown + " now?");
    }
}

// Nodes in use of nodes in all, under the list; with idle nodes left out,
// the list shows the callers alone and the summary still counts every node.
TEST(HtmlPage, ASummaryCountsTheNodesAndIdleNodesCanBeLeftOut) {
    WebBoard board = sampleBoard();
    board.rows = {callerRow(1, "Ann"), freeRow(2, "Free"), callerRow(3, "Bob"), freeRow(4, "Free")};
    PageOptions options;
    options.hideIdle = true;
    for (const std::string& html : {htmlPage(board, PageOptions{}), htmlPage(board, options)}) {
        EXPECT_NE(html.find("<p class=\"summary\" id=\"zavi-summary\"><span class=\"in-use\">2"
                            "</span> of 4 nodes in use</p>"),
                  std::string::npos);
    }
    std::vector<int> nodes;
    for (const PageLine& line : pageLines(htmlPage(board, options))) {
        if (line.node > 0) {
            nodes.push_back(line.node);
        }
    }
    EXPECT_EQ(nodes, (std::vector<int>{1, 3}));

    board.rows = {freeRow(1, "Free")};
    EXPECT_NE(htmlPage(board, PageOptions{}).find("</span> of 1 node in use</p>"),
              std::string::npos);
}

// For a reader who asks for more contrast, the colours too dark on black
// are lifted, only where they stand on black.
TEST(HtmlPage, MoreContrastLiftsTheColoursTooDarkOnBlack) {
    const std::string html = htmlPage(sampleBoard(), PageOptions{});
    std::smatch match;
    ASSERT_TRUE(std::regex_search(html, match,
                                  std::regex("@media \\(prefers-contrast:more\\)\\{(.*)\\}\n")));
    const std::string rules = match[1];
    for (int colour = 0; colour < kVgaColourCount; ++colour) {
        SCOPED_TRACE(colour);
        const std::string lifted = liftedColourHex(colour);
        const std::string rule = ".zavi .f" + std::to_string(colour) +
                                 ":not(.b1,.b2,.b3,.b4,.b5,.b6,.b7){color:" + lifted + "}";
        EXPECT_EQ(rules.find(rule) != std::string::npos, lifted != vgaColourHex(colour));
    }
}

// A site's style sheet: linked after the page's own, so that its rules
// win, and let in by the policy.
TEST(HtmlPage, ASitesStyleSheetIsLinkedAndLetIn) {
    struct Case {
        std::string url;
        std::string source;
    };
    const Case cases[] = {
        {"/css/site.css", "'self'"},
        {"site.css?v=2", "'self'"},
        {"https://www.example.org/css/who.css?v=2#x", "https://www.example.org/css/who.css"},
        {"//cdn.example.org/who.css", "cdn.example.org/who.css"},
        {"HTTP://example.org:8080/a.css", "HTTP://example.org:8080/a.css"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(stylesheetSource(c.url), c.source);
        PageOptions options;
        options.stylesheetUrl = c.url;
        const std::string html = htmlPage(sampleBoard(), options);
        EXPECT_EQ(policyOf(html), "default-src 'none'; style-src 'unsafe-inline' " + c.source +
                                      "; img-src data:; base-uri 'none'; form-action 'none'");
        const std::size_t link = html.find("<link rel=\"stylesheet\" href=\"");
        EXPECT_NE(link, std::string::npos);
        EXPECT_GT(link, html.find("</style>"));
    }
    for (const char* refused :
         {"", "data:text/css,x", "javascript:alert(1)", "ftp://example.org/a.css", "a b.css",
          "a;script-src *", "a,b.css", "a\"b.css", "a'b.css", "a\\b.css", "http://",
          "caf\xC3\xA9.css", "a\nb", "//cdn.example/x.css&gt", "/x.css&nbsp", "a<b.css",
          "a>b.css"}) {
        EXPECT_FALSE(stylesheetSource(refused)) << refused;
    }
}

// Whatever the host's files, the sysop's texts and the options hold, every
// attribute value is escaped, the policy's too: a reference in a style
// sheet's address such as "&gt" cannot become a ";" of the policy that
// lets more in, and a quote ends no value. (zavi-web refuses such an
// address; a page made with one anyway names no source for it.)
TEST(HtmlPage, EveryAttributeValueIsEscapedThePolicysToo) {
    const std::string hostile = "A&B <i>\"q\" 'x' &amp; &gt";
    WebBoard board = sampleBoard();
    board.boardName = hostile;
    board.rows = {callerRow(1, hostile), freeRow(2, hostile), freeRow(3, "Free")};
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "not live");
        PageOptions options;
        options.stylesheetUrl = "//cdn.example/x.css&gt";
        if (live) {
            options.live = LiveUpdates{30, "a&b\"<c>.json"};
        } else {
            options.refreshSeconds = 30;
        }
        const std::string html = htmlPage(board, options);
        expectEveryAttributeEscaped(html);
        expectEveryAttributeEscaped(htmlFragment(board, options));
        const std::string policy = policyOf(html);
        EXPECT_TRUE(policy.starts_with(
            "default-src 'none'; style-src 'unsafe-inline' 'none'; img-src data:; "))
            << policy;
        EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"//cdn.example/x.css&amp;gt\">"),
                  std::string::npos);
        if (live) {
            EXPECT_NE(html.find(" data-json=\"a&amp;b&quot;&lt;c&gt;.json\""), std::string::npos);
        }
    }
}

// The fragment: the block alone, with its style inline and every rule of
// it under .zavi, so that it restyles nothing else of the site's page.
TEST(HtmlPage, AFragmentIsTheBlockAloneWithItsOwnStyle) {
    WebBoard board = sampleBoard();
    board.rows = {callerRow(1, "Ann"), freeRow(2, "Free")};
    PageOptions options = liveOptions();
    options.hideIdle = true;
    const std::string fragment = htmlFragment(board, options);
    EXPECT_TRUE(
        fragment.starts_with("<section class=\"zavi\" aria-labelledby=\"zavi-title\">\n"
                             "<style>\n"));
    EXPECT_TRUE(fragment.ends_with("</section>\n"));
    for (const char* absent : {"<html", "<head", "<body", "<meta", "<title", "<script", "<template",
                               "<h1", "data-live"}) {
        EXPECT_EQ(fragment.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(fragment.find("<h2 class=\"line header\""), std::string::npos);
    EXPECT_EQ(rowOf(fragment, 2).node, 0);  // idle nodes left out

    const std::size_t style = fragment.find("<style>\n") + 8;
    const std::string css = fragment.substr(style, fragment.find("</style>") - style);
    // Every selector, also inside @media and @container rules, is under .zavi.
    const std::string plain = std::regex_replace(
        css, std::regex("@(media|container)[^{]*\\{|@keyframes[^{]*\\{[^}]*\\{[^}]*\\}\\}"), "");
    const std::regex kRule("([^{}]+)\\{[^}]*\\}");
    for (std::sregex_iterator rule(plain.begin(), plain.end(), kRule), end; rule != end; ++rule) {
        std::string selectors = (*rule)[1];
        std::stringstream list(selectors);
        for (std::string selector; std::getline(list, selector, ',');) {
            selector = std::regex_replace(selector, std::regex("^\\s+"), "");
            if (std::regex_match(selector, std::regex("\\.b[0-9]\\)?"))) {
                continue;  // the backgrounds listed in a :not(...)
            }
            EXPECT_TRUE(selector.starts_with(".zavi")) << selector;
        }
    }
}

// A live page: its script, let in by its hash alone, and what it reads.
TEST(HtmlPage, ALivePageHoldsItsScriptAndWhatItReads) {
    WebBoard board = sampleBoard();
    board.rows = {callerRow(1, "Ann"), freeRow(2, "Free"), callerRow(3, "Bob", '?', false)};
    const std::string html = htmlPage(board, liveOptions());
    std::smatch hash;
    const std::string policy = policyOf(html);
    EXPECT_TRUE(std::regex_search(
        policy, hash, std::regex("; script-src 'sha256-[A-Za-z0-9+/]{43}='; connect-src 'self'$")))
        << policy;
    const std::size_t script = html.find("<script>");
    ASSERT_NE(script, std::string::npos);
    EXPECT_EQ(html.find("<script", script + 1), std::string::npos);
    EXPECT_NE(html.find("<section class=\"zavi\" aria-labelledby=\"zavi-title\" data-live=\"30\" "
                        "data-json=\"who.json\" data-board=\"The Lighthouse BBS\" "
                        "data-last-field=\"calls\" data-nodes=\"3\" "
                        "data-made=\"2026-12-22T13:05:09+01:00\" data-stale-after=\"150\""),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"made\">Last updated <time"), std::string::npos);
    EXPECT_NE(html.find("<button type=\"button\" class=\"pause\" hidden>Pause updates</button>"),
              std::string::npos);
    // Each row says its look; node 1's free row and both looks of a caller
    // in every state a row starts in are there for the script.
    EXPECT_NE(html.find("id=\"node-2\" data-k=\"f"), std::string::npos);
    EXPECT_NE(html.find("data-text=\"Free\""), std::string::npos);
    EXPECT_NE(html.find("<template data-node=\"1\""), std::string::npos);
    EXPECT_NE(html.find("<template data-node=\"3\""), std::string::npos);
    EXPECT_EQ(html.find("<template data-node=\"2\""), std::string::npos);
    for (const char* key : {"c0", "u0"}) {
        EXPECT_NE(html.find(std::string("<template data-k=\"") + key + "\""), std::string::npos)
            << key;
    }
}

}  // namespace
}  // namespace zavi
