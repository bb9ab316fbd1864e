// The page zavi-web writes, in a real browser: headless Chromium loads it
// and the test reads what it shows and what it gives a screen reader. On a
// desktop every line shows the plain bulletin's characters in their
// columns, as the real generator writes them for the same board, the cells
// in the colours of the configured codes; a hostile name is text, no script
// runs and nothing is fetched. A screen reader finds a table with column
// headers and no decoration. On a phone every field of every row shows
// without sideways scrolling. A browser's dark mode recolours nothing; a
// reader who asks for more contrast gets it. A site's style sheet applies.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/bulletin_codes.h"
#include "headless_browser.h"
#include "http_server.h"
#include "platform/cp437.h"
#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"
#include "web/vga_colours.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A board whose colours are all different, with a hostile caller, a hostile
// no-caller text, an unknown activity and a refused node.
Board sampleBoard() {
    Board board;
    board.flagsLine = "YNT";
    board.dropSecurityLevel = "0";
    // Codes of at most four characters, as ZAVI.CFG holds them.
    board.colours = ColourSet{{"1;33", "1;34", "1;37", "1;36", "0;33", "1;32", "44", "35", "0;41"}};
    board.users = {person("Marcus Holloway", "Springfield, IL", 100, 412),
                   person("<script>alert(1)</script>", "<img src=x onerror=alert(2)>", 10, 0),
                   person("Ada Lovelace", "London, England", 90, 256)};
    board.nodes = {callerNode(0, 'L', "14400 \r\n"), callerNode(1, 'D', "28800E\r\n"),
                   emptyNode("<script>alert(3)</script> & \"friends\""),
                   emptyNode("Sysop's node - back at nine", "50"),
                   callerNode(2, '?', "Local \r\n")};
    return board;
}

std::string rgb(int r, int g, int b) {
    return "rgb(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

std::string rgbOf(std::string_view hex) {
    auto channel = [&](std::size_t at) {
        return std::stoi(std::string(hex.substr(at, 2)), nullptr, 16);
    };
    return rgb(channel(1), channel(3), channel(5));
}

// A plain bulletin line as a screen shows it: without the host's codes and
// the line end, without trailing blanks, in UTF-8.
std::string screenLine(const std::string& line) {
    std::string kept;
    for (char byte : line) {
        if (byte != '\r' && byte != '\n' && !isHostCode(byte)) {
            kept += byte;
        }
    }
    kept.erase(kept.find_last_not_of(' ') + 1);
    return cp437ToUtf8(kept);
}

// Each line of the page as it stands on the screen: every character put in
// the column its place on the screen falls in, counted in widths of a
// character of the monospace block.
constexpr const char* kLinesOnScreen = R"js((() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector('.zavi div.line.rule'));
    const character = range.getBoundingClientRect().width / 79;
    return Array.from(document.querySelectorAll('.zavi .line, .zavi .row')).map(line => {
        const left = line.getBoundingClientRect().left;
        const columns = [];
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        for (let text = walker.nextNode(); text; text = walker.nextNode()) {
            for (let at = 0; at < text.data.length; ++at) {
                if (text.data[at] === ' ') continue;
                range.setStart(text, at);
                range.setEnd(text, at + 1);
                const column = Math.round((range.getBoundingClientRect().left - left) / character);
                while (columns.length < column) columns.push(' ');
                columns[column] = text.data[at];
            }
        }
        return Array.from(columns, c => c === undefined ? ' ' : c).join('').trimEnd();
    });
})())js";

class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chromium = findChromium();
        if (!chromium) {
            GTEST_SKIP() << kNoChromium;
        }
        config = layOutBoard(sampleBoard(), root.path());
        fs::create_directories(root.path() / "site");
        fs::create_directories(root.path() / "profile");
    }

    // Runs zavi-web on the board with `options`, writing site/who.html.
    void writePage(std::vector<std::string> options = {}) {
        std::vector<std::string> argv = {builtProgram("zavi-web").string(),
                                         "--config",
                                         config.string(),
                                         "--html",
                                         page().string(),
                                         "--json",
                                         (root.path() / "site" / "who.json").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        const ProgramOutcome web = runProgram(ProgramRun{argv, "", {}});
        ASSERT_EQ(web.exitCode, 0) << web.errors;
    }

    fs::path page() const { return root.path() / "site" / "who.html"; }

    // The lines of the plain bulletin the real generator writes for a caller of level 0.
    std::vector<std::string> plainBulletin() {
        installCopy(builtProgram("zavi"), root.path() / "bin" / "zavi");
        const ProgramOutcome generator = runProgram(ProgramRun{
            {(root.path() / "bin" / "zavi").string()}, (root.path() / "host").string(), {}});
        EXPECT_EQ(generator.exitCode, 0);
        return linesOf(readFileBytes(root.path() / "display" / "SFNOD1.BBS").value_or(""));
    }

    std::optional<std::string> chromium;
    ScratchDirectory root;
    fs::path config;
};

TEST_F(BrowserTest, ShowsTheBulletinsLinesInTheirColoursAndRunsNothing) {
    const std::vector<std::string> bulletin = plainBulletin();
    ASSERT_EQ(bulletin.size(), 11u);
    writePage();

    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    // The page's own policy forbids scripts; it is set aside here so that
    // only the escaping stands between a hostile name and a running script.
    tab.call("Page.setBypassCSP", {{"enabled", true}});
    const std::string url = "file://" + page().string();
    tab.open(url);

    // Every line on the screen is the plain bulletin's, character for
    // character, in its columns.
    const json lines = tab.evaluate(kLinesOnScreen);
    ASSERT_EQ(lines.size(), bulletin.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(lines[index], screenLine(bulletin[index]));
    }
    EXPECT_EQ(tab.evaluate("document.querySelector('#node-2 .name').textContent"),
              "<script>alert(1)</scr");
    EXPECT_EQ(tab.evaluate("document.querySelector('#node-3 .text').textContent"),
              "<script>alert(3)</script> & \"friends\"");
    EXPECT_EQ(tab.evaluate("document.title"), "Who is logged on this BBS now?");

    // Nothing ran: no script element, no dialog; nothing was fetched but the page.
    EXPECT_EQ(tab.evaluate("document.scripts.length + document.images.length"), 0);
    for (const json& event : browser.events) {
        const std::string method = event.value("method", "");
        EXPECT_NE(method, "Page.javascriptDialogOpening") << event.dump();
        if (method == "Network.requestWillBeSent") {
            EXPECT_EQ(event["params"]["request"]["url"], url);
        }
    }

    // The cells in the colours of the configured codes on the VGA palette,
    // each code changing only what it names: the node's "44" keeps the bright
    // green of the activity before it, the speed's "35" the brightness and
    // the blue background.
    auto style = [&](const std::string& cell, const std::string& property,
                     const std::string& pseudo = "null") {
        return tab.evaluate("getComputedStyle(document.querySelector('" + cell + "'), " + pseudo +
                            ")." + property);
    };
    EXPECT_EQ(style("#node-1 .name", "color"), rgb(85, 255, 255));
    EXPECT_EQ(style("#node-1 .from", "color"), rgb(170, 85, 0));
    EXPECT_EQ(style("#node-1 .is", "color"), rgb(85, 255, 85));
    EXPECT_EQ(style("#node-1 .node", "color"), rgb(85, 255, 85));
    EXPECT_EQ(style("#node-1 .node", "backgroundColor"), rgb(0, 0, 170));
    EXPECT_EQ(style("#node-1 .bps", "color"), rgb(255, 85, 255));
    EXPECT_EQ(style("#node-1 .bps", "backgroundColor"), rgb(0, 0, 170));
    // The blank that opens the speed column stands in the node's blue.
    EXPECT_EQ(style("#node-1 .bps", "backgroundColor", "'::before'"), rgb(0, 0, 170));
    EXPECT_EQ(style("#node-1 .last", "color"), rgb(170, 170, 170));
    EXPECT_EQ(style("#node-1 .last", "backgroundColor"), rgb(170, 0, 0));
    EXPECT_EQ(style("#node-1 .last", "backgroundColor", "'::before'"), rgb(0, 0, 170));
    EXPECT_EQ(style("#node-3 .text", "color"), rgb(170, 170, 170));
    EXPECT_EQ(style(".line.header > span:not([aria-hidden])", "color"), rgb(255, 255, 85));
    // The unknown activity blinks.
    EXPECT_EQ(style("#node-5 .is", "animationName"), "zavi-blink");
    EXPECT_EQ(style("#node-5 .name", "animationName"), "none");
}

// What a screen reader finds: the heading's words, a table named by it and
// described by the summary, the column headers, one row per node with one
// cell per column, in order; no rule, no mark.
TEST_F(BrowserTest, AScreenReaderFindsATableWithItsHeadersAndNoDecoration) {
    writePage();
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    tab.open("file://" + page().string());
    tab.call("Accessibility.enable");
    const json nodes = tab.call("Accessibility.getFullAXTree")["nodes"];
    std::map<std::string, json> byId;
    for (const json& node : nodes) {
        byId[node["nodeId"]] = node;
    }
    auto role = [](const json& node) {
        return node.value("role", json::object()).value("value", "");
    };
    auto name = [](const json& node) {
        return node.value("name", json::object()).value("value", "");
    };
    // The nodes below `node` a reader meets, in order.
    std::function<void(const json&, std::vector<json>&)> walk = [&](const json& node,
                                                                    std::vector<json>& met) {
        for (const json& child : node.value("childIds", json::array())) {
            const json& next = byId[child.get<std::string>()];
            if (!next.value("ignored", false)) {
                met.push_back(next);
            }
            walk(next, met);
        }
    };
    std::vector<json> all;
    walk(nodes[0], all);

    std::vector<std::string> headings;
    std::optional<json> table;
    for (const json& node : all) {
        if (role(node) == "heading") {
            headings.push_back(name(node));
        }
        if (role(node) == "table") {
            table = node;
        }
        if (role(node) == "StaticText") {
            for (const char* decoration : {"\u2550", "\u2500", "\u2261", "\u25A0", "-="}) {
                EXPECT_EQ(name(node).find(decoration), std::string::npos) << name(node);
            }
        }
    }
    EXPECT_EQ(headings, std::vector<std::string>{"Who is logged on this BBS now?"});
    ASSERT_TRUE(table);
    EXPECT_EQ(name(*table), "Who is logged on this BBS now?");
    EXPECT_EQ(table->value("description", json::object()).value("value", ""),
              "3 of 5 nodes in use");

    std::vector<json> inTable;
    walk(*table, inTable);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> rowRoles;
    for (const json& node : inTable) {
        if (role(node) == "row") {
            rows.emplace_back();
        } else if ((role(node) == "cell" || role(node) == "columnheader") && !rows.empty()) {
            rows.back().push_back(name(node));
            rowRoles.push_back(role(node));
        }
    }
    const std::vector<std::vector<std::string>> expected = {
        {"Caller", "From", "Is", "Node", "Bps", "Calls"},
        {"Marcus Holloway", "Springfield, IL", "Logging On", "1", "14400 ", "412"},
        {"<script>alert(1)</scr", "<img src=x onerror=a", "In a Door", "2", "28800E", "New!"},
        {"No caller this node", "<script>alert(3)</script> & \"friends\"", "3"},
        {"No caller this node", "You do not have access to this node.", "4"},
        {"Ada Lovelace", "London, England", "Error - tell Sysop!", "5", "Local ", "256"},
    };
    EXPECT_EQ(rows, expected);
    ASSERT_GE(rowRoles.size(), 6u);
    EXPECT_EQ(std::count(rowRoles.begin(), rowRoles.end(), "columnheader"), 6);
}

// On a phone's 390 pixels: nothing overflows the screen, every field of
// every caller's row shows whole after its column's title, also when the
// reader makes the text larger.
TEST_F(BrowserTest, OnAPhoneEveryFieldShowsWithoutSidewaysScrolling) {
    writePage();
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 390, 844);
    for (int fontSize : {16, 24}) {
        SCOPED_TRACE("font size " + std::to_string(fontSize));
        tab.call("Page.setFontSizes",
                 {{"fontSizes", {{"standard", fontSize}, {"fixed", fontSize}}}});
        tab.open("file://" + page().string());
        EXPECT_EQ(tab.evaluate("document.documentElement.scrollWidth <= innerWidth"), true);
        EXPECT_EQ(tab.evaluate("document.querySelector('.zavi').scrollWidth <= "
                               "document.querySelector('.zavi').clientWidth"),
                  true);
        const json cells =
            tab.evaluate(R"js(Array.from(document.querySelectorAll('.row.caller td')).map(td => {
            const box = td.getBoundingClientRect();
            return {text: td.textContent, label: getComputedStyle(td, '::before').content,
                    left: box.left, right: box.right, top: box.top,
                    whole: td.scrollWidth <= td.clientWidth && box.width > 0};
        }))js");
        ASSERT_EQ(cells.size(), 18u);
        const std::vector<std::string> labels = {"Caller", "From", "Is", "Node", "Bps", "Calls"};
        for (std::size_t index = 0; index < cells.size(); ++index) {
            const json& cell = cells[index];
            SCOPED_TRACE(cell.dump());
            EXPECT_GE(cell["left"].get<double>(), 0);
            EXPECT_LE(cell["right"].get<double>(), 390);
            EXPECT_EQ(cell["whole"], true);
            EXPECT_EQ(cell["label"], "\"" + labels[index % 6] + "\" / \"\"");
            if (index % 6 > 0) {
                // Stacked: each field below the one before.
                EXPECT_GT(cell["top"].get<double>(), cells[index - 1]["top"].get<double>());
            }
        }
        // The larger text is larger: sizes follow the reader's font size.
        EXPECT_NEAR(
            tab.evaluate("parseFloat(getComputedStyle(document.querySelector('.zavi')).fontSize)")
                .get<double>(),
            fontSize, 0.01);
    }
}

// A browser's automatic dark mode, for a reader who prefers dark, leaves
// the page as it is, which says it is dark; a reader who asks for more
// contrast gets the dark blue name lifted.
TEST_F(BrowserTest, DarkModeRecoloursNothingAndMoreContrastLiftsDarkColours) {
    Board board = sampleBoard();
    board.colours[kNameColour] = "0;34";  // dark blue: 1.6:1 on black
    layOutBoard(board, root.path());
    writePage();
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    // No blinking, so that two pictures of the page can be compared.
    tab.call(
        "Emulation.setEmulatedMedia",
        {{"features", json::array({{{"name", "prefers-reduced-motion"}, {"value", "reduce"}}})}});
    tab.open("file://" + page().string());
    auto picture = [&] {
        return tab.call("Page.captureScreenshot", {{"format", "png"}})["data"].get<std::string>();
    };
    const std::string plain = picture();
    tab.call("Emulation.setEmulatedMedia",
             {{"features", json::array({{{"name", "prefers-reduced-motion"}, {"value", "reduce"}},
                                        {{"name", "prefers-color-scheme"}, {"value", "dark"}}})}});
    tab.call("Emulation.setAutoDarkModeOverride", {{"enabled", true}});
    EXPECT_TRUE(picture() == plain) << "the automatic dark mode changed the page";
    tab.call("Emulation.setAutoDarkModeOverride");

    const std::string name = "getComputedStyle(document.querySelector('#node-1 .name')).color";
    EXPECT_EQ(tab.evaluate(name), rgbOf(vgaColourHex(1)));
    tab.call("Emulation.setEmulatedMedia",
             {{"features", json::array({{{"name", "prefers-contrast"}, {"value", "more"}}})}});
    EXPECT_EQ(tab.evaluate(name), rgbOf(liftedColourHex(1)));
    // Light grey on black has contrast enough already.
    EXPECT_EQ(tab.evaluate("getComputedStyle(document.querySelector('#node-3 .text')).color"),
              rgb(170, 170, 170));
}

// A site's style sheet named with --stylesheet is linked after the page's
// own, let in by its policy, and wins over the page's rules.
TEST_F(BrowserTest, ASitesStyleSheetApplies) {
    writeFileBytes(root.path() / "site" / "site.css",
                   ".zavi .name{color:rgb(1, 2, 3)}\n.zavi .row .node{min-width:6ch}\n");
    writePage({"--stylesheet", "/site.css"});
    HttpServer server(root.path() / "site");
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    tab.call("Log.enable");
    tab.open(server.url("/who.html"));
    EXPECT_EQ(tab.evaluate("getComputedStyle(document.querySelector('#node-1 .name')).color"),
              rgb(1, 2, 3));
    EXPECT_EQ(tab.evaluate("document.styleSheets.length"), 2);
    for (const json& event : browser.events) {
        if (event.value("method", "") == "Runtime.consoleAPICalled" ||
            event.value("method", "") == "Log.entryAdded") {
            ADD_FAILURE() << event.dump();
        }
    }
}

// A site's generic theme: rules for the elements the block is made of, and
// text properties that its elements hand down. Linked after the block, so
// that it wins every tie.
constexpr const char* kSiteTheme = R"css(
body{font-family:Georgia,serif;font-size:18px;line-height:1.8;color:#222;background:#fafafa;
     letter-spacing:.03em;word-spacing:.2em;text-align:justify;font-style:oblique}
section{border:3px solid #c00;margin:2em;padding:2em;background:#fff;border-radius:8px;
        box-shadow:0 0 5px #000;display:grid}
h1,h2{text-transform:uppercase;letter-spacing:.2em;font-family:Impact,sans-serif;margin:1em 0;
      border-bottom:2px solid #ccc;color:#036;font-size:2.5em}
table{border-collapse:collapse;width:100%;margin:1em 0}
th,td{border:1px solid #ccc;padding:.5em 1em;text-align:center;vertical-align:middle;color:#333;
      white-space:normal;width:10%}
th{position:sticky;top:0;background:#ddd}
tr:nth-child(even){background:#eee}
tbody tr:nth-child(odd) td{background:#f8f8f8}
p{margin:1.5em 0;text-indent:2em;line-height:2}
time{font-style:italic;font-weight:bold}
span{text-decoration:underline;padding:2px}
div{padding:.3em;border-left:4px solid #999}
button{background:hotpink;border:3px solid #000;border-radius:1em;padding:1em;font-size:2em;
       text-transform:uppercase}
)css";

// Every element of the block: where its box lies from the block's corner,
// its size, its colours and its text's look, keyed by its place in the
// block; the block's own box and colours.
constexpr const char* kBlockLooks = R"js((() => {
    const block = document.querySelector('.zavi');
    const corner = block.getBoundingClientRect();
    const look = (element) => {
        const box = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        return [Math.round(box.left - corner.left), Math.round(box.top - corner.top),
                Math.round(box.width), Math.round(box.height), style.color, style.backgroundColor,
                style.borderTopWidth, style.borderLeftWidth, style.fontFamily, style.fontSize,
                style.fontStyle, style.fontWeight, style.letterSpacing, style.wordSpacing,
                style.textTransform, style.textDecorationLine, style.textIndent, style.whiteSpace,
                style.backgroundImage, style.boxShadow, style.borderRadius].join(' | ');
    };
    const looks = {block: [Math.round(corner.width), Math.round(corner.height),
                           getComputedStyle(block).backgroundColor, getComputedStyle(block).borderTopWidth,
                           getComputedStyle(block).boxShadow].join(' | ')};
    const all = Array.from(block.querySelectorAll('*')).filter(
        e => !['STYLE', 'TEMPLATE'].includes(e.tagName) && !e.closest('template'));
    all.forEach((element, index) => {
        looks[index + ' ' + element.tagName.toLowerCase() + '.' + element.className] = look(element);
    });
    return looks;
})())js";

// The fragment in a site's page whose theme styles every element it is made
// of (borders on the cells, zebra rows, capitals in the heading, spacing
// handed down, italic times, a framed section): every box of the block
// stands where it stands in a page without the theme, in the same colours;
// and so for the page that links the theme as its style sheet, its pause
// button included.
TEST_F(BrowserTest, ASitesThemeLeavesTheBlocksBoxesAndColoursAsTheyAre) {
    writePage({"--fragment", (root.path() / "site" / "list.html").string(), "--live=30"});
    const std::string fragment = readFileBytes(root.path() / "site" / "list.html").value_or("");
    ASSERT_FALSE(fragment.empty());
    writeFileBytes(root.path() / "site" / "theme.css", kSiteTheme);
    const std::string start =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
        "<title>A site</title></head>\n<body>\n<h1>Our board</h1>\n";
    writeFileBytes(root.path() / "site" / "plain.html", start + fragment + "</body></html>\n");
    writeFileBytes(root.path() / "site" / "themed.html",
                   start + fragment +
                       "<p>More of the site.</p>\n<link rel=\"stylesheet\" href=\"theme.css\">\n"
                       "</body></html>\n");
    // The page as it is, and once more linking the theme as the site's style sheet.
    fs::copy_file(page(), root.path() / "site" / "unthemed.html");
    writePage({"--live=30", "--stylesheet=/theme.css"});

    HttpServer server(root.path() / "site");
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 1000);
    tab.call(
        "Emulation.setEmulatedMedia",
        {{"features", json::array({{{"name", "prefers-reduced-motion"}, {"value", "reduce"}}})}});
    const std::pair<std::string, std::string> pairs[] = {{"/plain.html", "/themed.html"},
                                                         {"/unthemed.html", "/who.html"}};
    for (const auto& [bare, themed] : pairs) {
        SCOPED_TRACE(themed);
        tab.open(server.url(bare));
        ASSERT_TRUE(tab.waitUntil("document.readyState === 'complete'", 10));
        if (bare == "/unthemed.html") {
            ASSERT_TRUE(tab.waitUntil("!document.querySelector('.pause').hidden", 10));
        }
        const json expected = tab.evaluate(kBlockLooks);
        tab.open(server.url(themed));
        ASSERT_TRUE(tab.waitUntil("document.styleSheets.length >= 2", 10));
        if (bare == "/unthemed.html") {
            ASSERT_TRUE(tab.waitUntil("!document.querySelector('.pause').hidden", 10));
        }
        // The theme reached the site's own elements.
        EXPECT_EQ(tab.evaluate("getComputedStyle(document.body).letterSpacing"), "0.54px");
        const json looks = tab.evaluate(kBlockLooks);
        ASSERT_EQ(looks.size(), expected.size());
        ASSERT_GT(looks.size(), 50u);
        for (const auto& [element, look] : expected.items()) {
            EXPECT_EQ(looks.value(element, json()), look) << element;
        }
    }
}

// Two boards' fragments on one page, each with an id prefix of its own: no
// id is repeated, and a screen reader finds two lists, each named by its own
// heading, whose tables are described by their own summaries.
TEST_F(BrowserTest, TwoFragmentsWithIdPrefixesShareAPage) {
    std::string body;
    for (const std::string board : {"Lighthouse", "Retro"}) {
        const fs::path fragment = root.path() / "site" / (board + ".html");
        const ProgramOutcome web =
            runProgram(ProgramRun{{builtProgram("zavi-web").string(), "--config", config.string(),
                                   "--fragment", fragment.string(), "--id-prefix=" + board},
                                  "",
                                  {"ZAVI_BOARD_NAME=" + board}});
        ASSERT_EQ(web.exitCode, 0) << web.errors;
        body += readFileBytes(fragment).value_or("");
    }
    writeFileBytes(root.path() / "site" / "both.html",
                   "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
                   "<title>Both boards</title></head>\n<body>\n<main>\n" +
                       body + "</main>\n</body></html>\n");
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    tab.open("file://" + (root.path() / "site" / "both.html").string());

    EXPECT_EQ(tab.evaluate("(() => { const ids = Array.from(document.querySelectorAll('[id]'), "
                           "e => e.id); return ids.length === new Set(ids).size && "
                           "ids.length > 10; })()"),
              true);
    // Every id that names or describes refers to an element of its own block.
    EXPECT_EQ(tab.evaluate(R"js(Array.from(document.querySelectorAll(
                  '[aria-labelledby], [aria-describedby]')).every(e =>
                  [e.getAttribute('aria-labelledby'), e.getAttribute('aria-describedby')]
                      .filter(Boolean).every(id => e.closest('.zavi').contains(
                          document.getElementById(id)))))js"),
              true);

    tab.call("Accessibility.enable");
    std::vector<std::string> regions;
    std::vector<std::string> tables;
    const json tree = tab.call("Accessibility.getFullAXTree");
    for (const json& node : tree["nodes"]) {
        const std::string role = node.value("role", json::object()).value("value", "");
        const std::string name = node.value("name", json::object()).value("value", "");
        if (role == "region") {
            regions.push_back(name);
        } else if (role == "table") {
            tables.push_back(name + " / " +
                             node.value("description", json::object()).value("value", ""));
        }
    }
    EXPECT_EQ(regions, (std::vector<std::string>{"Who is logged on Lighthouse now?",
                                                 "Who is logged on Retro now?"}));
    EXPECT_EQ(tables,
              (std::vector<std::string>{"Who is logged on Lighthouse now? / 3 of 5 nodes in use",
                                        "Who is logged on Retro now? / 3 of 5 nodes in use"}));
}

// On a phone, what the list says of itself (how many nodes are in use, when
// it was made, the pause button of a live page) stands under the heading,
// on the first screen; on a desktop under the list, as in the bulletin.
TEST_F(BrowserTest, OnAPhoneTheSummaryAndThePauseButtonComeBeforeTheList) {
    writePage({"--live=30"});
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    constexpr const char* kTops = R"js((() => {
        const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
        const table = document.querySelector('.zavi table').getBoundingClientRect();
        return {header: top('.zavi .header'), summary: top('.zavi .summary'),
                made: top('.zavi .made'), pause: top('.zavi .pause'), table: table.top,
                tableEnd: table.bottom, screen: innerHeight};
    })())js";
    {
        BrowserTab phone(browser, 390, 844);
        phone.open("file://" + page().string());
        ASSERT_TRUE(phone.waitUntil("!document.querySelector('.pause').hidden", 10));
        const json tops = phone.evaluate(kTops);
        SCOPED_TRACE(tops.dump());
        EXPECT_LT(tops["header"], tops["summary"]);
        EXPECT_LT(tops["summary"], tops["made"]);
        EXPECT_LT(tops["made"], tops["table"]);
        EXPECT_LT(tops["pause"].get<double>(), tops["screen"].get<double>() / 4);
    }
    {
        BrowserTab desktop(browser, 1280, 800);
        desktop.open("file://" + page().string());
        ASSERT_TRUE(desktop.waitUntil("!document.querySelector('.pause').hidden", 10));
        const json tops = desktop.evaluate(kTops);
        SCOPED_TRACE(tops.dump());
        EXPECT_LT(tops["header"], tops["table"]);
        EXPECT_GT(tops["summary"], tops["tableEnd"]);
        EXPECT_GT(tops["made"], tops["summary"]);
    }
}

}  // namespace
}  // namespace zavi::testing
