// The JSON document made from row records, without disk: its layout for
// each kind of row and each last-field choice, and texts escaped so that
// any JSON reader takes them back unchanged.
#include "web/json_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace zavi {
namespace {

using nlohmann::json;

std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (const auto& item : object.items()) {
        keys.insert(item.key());
    }
    return keys;
}

NodeRow caller(LastField lastField, std::int16_t value) {
    NodeRow row;
    row.hasCaller = true;
    row.name = "Ann";
    row.city = "Whitby";
    row.activity = "In a Door";
    row.activityKnown = true;
    row.speed = "28800E";
    row.lastField = lastField;
    row.lastFieldValue = value;
    return row;
}

WebBoard boardOf(std::vector<NodeRow> rows, std::string lastFieldChoice = "T") {
    WebBoard board;
    board.boardName = "Board";
    board.config.lastFieldChoice = std::move(lastFieldChoice);
    board.rows = std::move(rows);
    for (std::size_t index = 0; index < board.rows.size(); ++index) {
        board.rows[index].node = static_cast<int>(index) + 1;
    }
    board.madeAt = LocalTime{2026, 1, 2, 3, 4, 5, 5, -330};
    return board;
}

TEST(JsonDocument, TheLayoutOfEachKindOfRow) {
    NodeRow free;
    free.freeNodeText = "Free for a caller";
    NodeRow refused;
    refused.refused = true;
    refused.freeNodeText = "You do not have access to this node.";
    const json calls = json::parse(jsonDocument(
        boardOf({caller(LastField::kCalls, 7), caller(LastField::kNewCaller, 0), free, refused})));
    EXPECT_EQ(keysOf(calls),
              (std::set<std::string>{"board", "made", "lastField", "nodeCount", "nodes"}));
    EXPECT_EQ(calls["made"], "2026-01-02T03:04:05-05:30");
    EXPECT_EQ(calls["lastField"], "calls");
    EXPECT_EQ(calls["nodeCount"], 4);
    EXPECT_EQ(calls["nodes"][0],
              json::parse(R"({"node": 1, "caller": true, "name": "Ann", "city": "Whitby",
                             "activity": "In a Door", "activityKnown": true, "speed": "28800E",
                             "calls": 7, "newCaller": false})"));
    EXPECT_EQ(calls["nodes"][1]["calls"], 0);
    EXPECT_EQ(calls["nodes"][1]["newCaller"], true);
    EXPECT_EQ(calls["nodes"][2], json::parse(R"({"node": 3, "caller": false, "refused": false,
                                                "text": "Free for a caller"})"));
    EXPECT_EQ(calls["nodes"][3]["refused"], true);

    const json security =
        json::parse(jsonDocument(boardOf({caller(LastField::kSecurityLevel, -12)}, "S")));
    EXPECT_EQ(security["lastField"], "securityLevel");
    EXPECT_EQ(keysOf(security["nodes"][0]),
              (std::set<std::string>{"node", "caller", "name", "city", "activity", "activityKnown",
                                     "speed", "securityLevel"}));
    EXPECT_EQ(security["nodes"][0]["securityLevel"], -12);
}

TEST(JsonDocument, TextsComeBackAsTheyWereWithControlCharactersEscaped) {
    struct Case {
        const char* name;
        std::string text;  // code page 437
        std::string utf8;  // what a JSON reader gets back
    };
    const Case cases[] = {
        {"quotes and backslashes", "say \"hi\" \\o/", "say \"hi\" \\o/"},
        {"control characters", std::string("a\x01\tb\r\n\x1B\x7F", 8) + std::string(1, '\0'),
         std::string("a\x01\tb\r\n\x1B\x7F", 8) + std::string(1, '\0')},
        {"markup", "</script><b>&amp;", "</script><b>&amp;"},
        {"code page 437", "Caf\x82 \xB0\xFE", "Caf\u00E9 \u2591\u25A0"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeRow row = caller(LastField::kCalls, 1);
        row.name = c.text;
        WebBoard board = boardOf({row});
        board.boardName = c.text;
        const std::string text = jsonDocument(board);
        for (char byte : text) {
            const auto value = static_cast<unsigned char>(byte);
            EXPECT_TRUE((value >= 0x20 && value != 0x7F) || byte == '\n') << int(value);
        }
        const json document = json::parse(text);
        EXPECT_EQ(document["board"], c.utf8);
        EXPECT_EQ(document["nodes"][0]["name"], c.utf8);
    }
    // Letters beyond ASCII stay UTF-8 rather than escapes.
    NodeRow row = caller(LastField::kCalls, 1);
    row.city = "\x82";
    EXPECT_NE(jsonDocument(boardOf({row})).find("\"city\": \"\xC3\xA9\""), std::string::npos);
}

}  // namespace
}  // namespace zavi
