// The web page and the JSON document against the plain bulletin that the
// generator writes for a caller of the same security level on the same
// board: node by node, the page's cells and the document's fields hold the
// row's values, the very characters of the bulletin's columns, and the
// column titles are the bulletin's words. (Where the cells stand on the
// screen the browser test shows.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/node_row.h"
#include "common/bulletin_codes.h"
#include "common/text.h"
#include "generator/run.h"
#include "generator/run_context.h"
#include "platform/cp437.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/page_text.h"
#include "support/test_files.h"
#include "tools/board.h"
#include "web/html_page.h"
#include "web/json_document.h"
#include "web/web_board.h"
#include "web/web_failure.h"

namespace zavi::testing {
namespace {

using nlohmann::json;

// Columns of a bulletin row, counted from 0.
constexpr std::size_t kNameAt = 1, kNameWidth = 21;
constexpr std::size_t kCityAt = 23, kCityWidth = 20;
constexpr std::size_t kActivityAt = 44, kActivityWidth = 19;
constexpr std::size_t kNodeAt = 63, kNodeWidth = 3;
constexpr std::size_t kSpeedAt = 67, kSpeedWidth = 6;
constexpr std::size_t kLastAt = 74, kLastWidth = 4;
constexpr std::size_t kFreeTextAt = 23, kFreeTextWidth = 40;

std::string leftAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A plain bulletin line as the page shows it: without its line end and the
// host's control codes (clear, header, pause), in UTF-8.
std::string shownLine(std::string line) {
    std::string kept;
    for (char byte : line) {
        if (byte != '\r' && byte != '\n' && !isHostCode(byte)) {
            kept += byte;
        }
    }
    return cp437ToUtf8(kept);
}

struct Case {
    std::string name;
    Board board;
    std::string boardName = "The Lighthouse BBS";
};

// Callers in every state the last column knows, free nodes open and closed
// to the caller's level, a speed file missing and one of a local caller.
Case callersAndFreeNodes() {
    Case c{"callers and free nodes, calls in the last column", {}};
    Board& b = c.board;
    b.flagsLine = "YNT";
    b.dropSecurityLevel = "20";
    b.users = {person("Marcus Holloway", "Springfield, IL", 100, 412),
               person("Ellen Ripley", "Nostromo Station", 20, 0),
               person("Wilhelmina Harker-Murray", "Whitby, North Yorkshire", 10, 3),
               person("Zoe Washburne", "Serenity Valley", 255, 32767)};
    b.nodes = {callerNode(0, 'L'),
               callerNode(1, 'D', "28800E\r\n"),
               emptyNode("Open to level 20", "20"),
               emptyNode("Sysop's node - back at nine", "21"),
               callerNode(2, 'T', std::nullopt),
               callerNode(3, 'R', "Local \r\n"),
               emptyNode("Free for a caller", "-5")};
    return c;
}

// Every activity the host reports, in either letter case, and codes that
// match none; the last column shows the security level.
Case everyActivity() {
    Case c{"every activity, the security level in the last column", {}};
    Board& b = c.board;
    b.flagsLine = "YNS";
    const std::uint8_t codes[] = {'L', 'D', 'F', 'T', 'R', 'N', 'C', 'U',
                                  'Q', 'W', 0,   'l', 't', 'A', '?'};
    std::int16_t index = 0;
    for (std::uint8_t code : codes) {
        b.users.push_back(person("Caller " + std::to_string(index), "City", index, 0));
        b.nodes.push_back(callerNode(index, code, "2400 \r\n"));
        ++index;
    }
    return c;
}

// More rows than a page holds: the bulletin pauses before rows 20 and 44.
Case pagePauses() {
    Case c{"page pauses", {}};
    Board& b = c.board;
    b.flagsLine = "NYT";
    b.users = {person("Dave Bowman", "Discovery One", 50, 87)};
    for (int node = 1; node <= 45; ++node) {
        b.nodes.push_back(node % 3 == 0 ? callerNode(0, 'F', "14400 \r\n")
                                        : emptyNode("Node " + std::to_string(node) + " is free",
                                                    node % 5 == 0 ? "99" : "0"));
    }
    return c;
}

// No board name at all, and a caller below every private level.
Case emptyBoardName() {
    Case c{"an empty board name", {}, ""};
    Board& b = c.board;
    b.flagsLine = "YYS";
    b.dropSecurityLevel = "-7";
    b.users = {person("Rick Deckard", "Los Angeles, CA", -3, 19)};
    b.nodes = {callerNode(0, 'W'), emptyNode("Members only", "0"), emptyNode("Guests", "-7")};
    return c;
}

// Texts that would be markup, references or JSON syntax, control bytes
// (shown as blanks) and code page 437 letters and graphics.
Case textsThatNeedEscaping() {
    Case c{"texts that need escaping", {}, "Caf\x82 <&> \"Quotes\" 'n' \\"};
    Board& b = c.board;
    b.flagsLine = "YNT";
    b.users = {person("<script>alert(1)</script>", "A&B \"C\" 'D' \\E", 10, 5),
               person("Tab\there\x1B[2J\x7F", "\x82\x94\xB0\xDB\xFE\xFF", 10, 6)};
    b.nodes = {callerNode(0, 'C', "<b>&\r\n"), callerNode(1, 'U'),
               emptyNode("<img src=x onerror=alert(2)> &amp; \"x\"", "0")};
    return c;
}

// Node texts that hold the sysop's colour codes, for the colour bulletin.
Case colourCodesInNodeTexts() {
    Case c{"colour codes in node texts", {}};
    Board& b = c.board;
    b.flagsLine = "YNT";
    b.users = {person("Ada Lovelace", "London, England", 90, 256)};
    b.nodes = {emptyNode("Back \x1B[5;31mat nine\x1B[0m!", "0"), callerNode(0, 'D'),
               emptyNode("\x1B[1;33mOpen all night", "0"), emptyNode("a\x1B[3Cb", "0")};
    return c;
}

// A bulletin text as the colour bulletin's reader sees it: its escape
// sequences take no columns, a cursor-forward one leaves blanks.
std::string withoutSequences(const std::string& text) {
    std::string shown;
    static const std::regex kSequence("\x1B\\[([0-9;]*)([A-Za-z])");
    std::smatch match;
    std::string rest = text;
    while (std::regex_search(rest, match, kSequence)) {
        shown += match.prefix();
        if (match[2] == "C") {
            shown += std::string(static_cast<std::size_t>(std::stoi(match[1])), ' ');
        }
        rest = match.suffix();
    }
    return shown + rest;
}

// The plain bulletin the generator writes for node 1's caller.
std::vector<std::string> bulletinOf(FakePlatform& fake, const Case& c) {
    Board board = c.board;
    board.hostDirectory = "";
    layOutBoard(board, fake.root());
    RunContext run = newRunContext(fake, {});
    run.boardName = c.boardName;
    EXPECT_EQ(runGenerator(run, fake), 0) << fake.stdoutBytes;
    return linesOf(fake.readFile("display/SFNOD1.BBS").value_or(""));
}

// The same board read for the web, for a viewer of the caller's level.
WebBoard webBoardOf(FakePlatform& fake, const Case& c) {
    WebSources sources;
    sources.configPath = fake.path("bin/ZAVI.CFG");
    sources.viewerLevel = parseNumber(c.board.dropSecurityLevel);
    sources.boardName = c.boardName;
    const Result<WebBoard> board = readWebBoard(fake, sources);
    EXPECT_TRUE(board) << webFailureText(board.error());
    return board ? *board : WebBoard{};
}

// A JSON text in code page 437, where the bulletin's columns are counted.
std::string cp437Of(const json& text) {
    return utf8ToCp437(text.get<std::string>());
}

TEST(Agreement, PageAndDocumentShowTheRowsOfThePlainBulletin) {
    for (const Case& c : {callersAndFreeNodes(), everyActivity(), pagePauses(), emptyBoardName(),
                          textsThatNeedEscaping(), colourCodesInNodeTexts()}) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        fake.terminal = false;
        const std::vector<std::string> bulletin = bulletinOf(fake, c);
        const std::size_t rows = c.board.nodes.size();
        const bool closingPause = c.board.flagsLine[1] == 'Y';
        ASSERT_EQ(bulletin.size(), 4 + rows + 2 + (closingPause ? 1 : 0));
        const WebBoard board = webBoardOf(fake, c);
        const std::vector<PageLine> page = pageLines(htmlPage(board, PageOptions{}));
        const json document = json::parse(jsonDocument(board));

        // The frame: header, rules, footer; the column titles, word by word.
        ASSERT_EQ(page.size(), 4 + rows + 2);
        for (std::size_t line :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, 4 + rows, 5 + rows}) {
            EXPECT_EQ(page[line].text, shownLine(bulletin[line])) << "line " << line;
            EXPECT_EQ(page[line].node, 0);
        }
        std::vector<std::string> titles;
        std::istringstream words(shownLine(bulletin[2]));
        for (std::string word; words >> word;) {
            titles.push_back(word);
        }
        ASSERT_EQ(page[2].cells.size(), titles.size());
        for (std::size_t index = 0; index < titles.size(); ++index) {
            EXPECT_EQ(page[2].cells[index].text, titles[index]);
        }
        EXPECT_EQ(document["board"], cp437ToUtf8(c.boardName));
        EXPECT_EQ(document["lastFieldKind"],
                  c.board.flagsLine[2] == 'S' ? "securityLevel" : "calls");
        EXPECT_EQ(document["nodeCount"], rows);
        ASSERT_EQ(document["nodes"].size(), rows);
        int inUse = 0;

        for (std::size_t index = 0; index < rows; ++index) {
            const int node = static_cast<int>(index) + 1;
            SCOPED_TRACE("node " + std::to_string(node));
            // The pause code in front of rows 20, 44, ... belongs to the frame.
            std::string row = bulletin[4 + index];
            if (row.starts_with('\x10')) {
                row.erase(0, 1);
            }
            const PageLine& shown = page[4 + index];
            EXPECT_EQ(shown.node, node);
            // A cell's text in the bulletin's column, from the page and the
            // document: the bulletin's very characters.
            auto cell = [&](std::size_t at) { return utf8ToCp437(shown.cells.at(at).text); };

            const json& object = document["nodes"][index];
            EXPECT_EQ(object["node"], node);
            EXPECT_EQ(rightAligned(std::to_string(node), kNodeWidth),
                      row.substr(kNodeAt, kNodeWidth));
            const bool caller = !row.starts_with(" No caller this node  ");
            ASSERT_EQ(object["caller"], caller);
            if (!caller) {
                const bool refused = object["refused"];
                EXPECT_EQ(shown.classes, refused ? "row free refused" : "row free");
                EXPECT_EQ(refused, object["text"] == kRefusalText);
                ASSERT_EQ(shown.cells.size(), 3u);
                EXPECT_EQ(" " + leftAligned(cell(0), kNameWidth),
                          row.substr(0, kNameAt + kNameWidth));
                // The sysop's colour codes take no columns on the screen;
                // the bulletin fills the column counting their bytes.
                const std::string field = row.substr(kFreeTextAt, kFreeTextWidth);
                const std::string text = withoutSequences(field);
                const std::size_t width = kFreeTextWidth - (field.size() - text.size());
                EXPECT_EQ(leftAligned(cell(1), width), text);
                EXPECT_EQ(leftAligned(cp437Of(object["text"]), width), text);
                EXPECT_EQ(rightAligned(cell(2), kNodeWidth), row.substr(kNodeAt, kNodeWidth));
                continue;
            }
            ++inUse;
            EXPECT_EQ(shown.classes, "row caller");
            ASSERT_EQ(shown.cells.size(), 6u);
            EXPECT_EQ(leftAligned(cell(0), kNameWidth), row.substr(kNameAt, kNameWidth));
            EXPECT_EQ(leftAligned(cell(1), kCityWidth), row.substr(kCityAt, kCityWidth));
            EXPECT_EQ(leftAligned(cell(2), kActivityWidth),
                      row.substr(kActivityAt, kActivityWidth));
            EXPECT_EQ(rightAligned(cell(3), kNodeWidth), row.substr(kNodeAt, kNodeWidth));
            EXPECT_EQ(rightAligned(cell(4), kSpeedWidth), row.substr(kSpeedAt, kSpeedWidth));
            EXPECT_EQ(leftAligned(cp437Of(object["name"]), kNameWidth),
                      row.substr(kNameAt, kNameWidth));
            EXPECT_EQ(leftAligned(cp437Of(object["city"]), kCityWidth),
                      row.substr(kCityAt, kCityWidth));
            EXPECT_EQ(leftAligned(cp437Of(object["activity"]), kActivityWidth),
                      row.substr(kActivityAt, kActivityWidth));
            EXPECT_EQ(object["activityKnown"], object["activity"] != "Error - tell Sysop!");
            EXPECT_EQ(rightAligned(cp437Of(object["speed"]["text"]), kSpeedWidth),
                      row.substr(kSpeedAt, kSpeedWidth));
            const json& last = object["lastField"];
            EXPECT_EQ(last["kind"], c.board.flagsLine[2] == 'S' ? "securityLevel" : "calls");
            EXPECT_EQ(last["text"], last["kind"] == "calls" && last["value"] == 0
                                        ? "New!"
                                        : std::to_string(last["value"].get<int>()));
            // The last column runs to the end of the row: a value wider than
            // it is written whole.
            const std::string lastColumn = row.substr(kLastAt, row.size() - kLastAt - 2);
            EXPECT_EQ(rightAligned(cp437Of(last["text"]), kLastWidth), lastColumn);
            EXPECT_EQ(rightAligned(cell(5), kLastWidth), lastColumn);
        }
        EXPECT_EQ(document["nodesInUse"], inUse);
    }
}

}  // namespace
}  // namespace zavi::testing
