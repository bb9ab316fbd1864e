// The web page made from row records, without disk: what it holds and what
// it never holds, the colours of its cells as the colour bulletin's
// sequences leave them, and the texts it escapes.
#include "web/html_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/page_text.h"

namespace zavi {
namespace {

using testing::pageLines;
using testing::shownText;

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

// The classes of the span of `cellClass` in the row of `node`.
std::string cellClasses(const std::string& html, int node, const std::string& cellClass) {
    const std::regex row("<div class=\"row[^\"]*\" id=\"node-" + std::to_string(node) +
                         "\">(.*)</div>");
    std::smatch rowMatch;
    if (!std::regex_search(html, rowMatch, row)) {
        return "no row";
    }
    const std::regex cell("<span class=\"(" + cellClass + "(?: [^\"]*)?)\">");
    std::smatch cellMatch;
    const std::string rowHtml = rowMatch[1];
    return std::regex_search(rowHtml, cellMatch, cell) ? std::string(cellMatch[1]) : "no cell";
}

TEST(HtmlPage, HoldsItsStyleAndNothingThatRunsOrFetches) {
    const std::string html = htmlPage(sampleBoard(), PageOptions{});
    EXPECT_TRUE(
        html.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
    EXPECT_NE(
        html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"),
        std::string::npos);
    EXPECT_NE(html.find("<style>"), std::string::npos);
    for (const char* absent : {"<script", "<link rel=\"stylesheet\"", "<img", "url(",
                               "http:", "https:", "@import", "refresh"}) {
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(html.find("<title>Who is logged on The Lighthouse BBS now?</title>"),
              std::string::npos);
    EXPECT_NE(html.find("Made <time datetime=\"2026-12-22T13:05:09+01:00\">2026-12-22 13:05:09 "
                        "+01:00</time>"),
              std::string::npos);
}

TEST(HtmlPage, ARefreshTimeMakesThePageReloadItself) {
    const std::string html = htmlPage(sampleBoard(), PageOptions{45});
    EXPECT_NE(html.find("<meta http-equiv=\"refresh\" content=\"45\">"), std::string::npos);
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
    EXPECT_EQ(cellClasses(html, 1, "bps"), "bps f2");
    EXPECT_EQ(cellClasses(html, 1, "last"), "last f13 k");
    // An unknown activity blinks bright red and resets after itself.
    EXPECT_EQ(cellClasses(html, 2, "is"), "is f12 k");
    EXPECT_EQ(cellClasses(html, 2, "node"), "node f1 b4");
    // A free node's words and text stand in the terminal's own colours.
    EXPECT_EQ(cellClasses(html, 3, "words"), "words");
    EXPECT_EQ(cellClasses(html, 3, "text"), "text");
    EXPECT_EQ(cellClasses(html, 3, "node"), "node f1 b4");
    // The blank that opens a column shows in the colours before it.
    EXPECT_NE(html.find("<span class=\"name f11\">Ann                  </span><span "
                        "class=\"f11\"> </span><span class=\"from f14\">"),
              std::string::npos);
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
         "a\x1B[2Jb\x07\x7F"
         "c",
         "a [2Jb  c"},
        {"code page 437", "\x82\xB0\xCD\xE1\xFF", "\u00E9\u2591\u2550\u00DF\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebBoard board = sampleBoard();
        board.boardName = c.text;
        board.rows = {freeRow(1, c.text)};
        const std::string html = htmlPage(board, PageOptions{});
        const auto lines = pageLines(html);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_NE(lines[0].text.find(c.shown), std::string::npos) << lines[0].text;
        EXPECT_EQ(lines[4].text.substr(23, c.shown.size()), c.shown);
        const std::size_t title = html.find("<title>");
        EXPECT_EQ(shownText(html.substr(title, html.find("</title>") - title)),
                  "Who is logged on " + c.shown + " now?");
        EXPECT_EQ(html.find("<script"), std::string::npos);
        for (char byte : html) {
            const auto value = static_cast<unsigned char>(byte);
            EXPECT_TRUE(value >= 0x20 || byte == '\n') << "control byte " << int(value);
        }
    }
}

}  // namespace
}  // namespace zavi
