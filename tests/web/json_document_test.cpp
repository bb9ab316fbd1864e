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

// Every key of a document, as paths ("nodes[].lastField.kind"), the nodes'
// keys under the kind of their row.
std::set<std::string> keyPaths(const json& value, const std::string& path = "") {
    std::set<std::string> paths;
    if (value.is_object()) {
        for (const auto& item : value.items()) {
            const std::string key = path + (path.empty() ? "" : ".") + item.key();
            paths.insert(key);
            paths.merge(keyPaths(item.value(), key));
        }
    } else if (value.is_array()) {
        for (const json& element : value) {
            const std::string kind =
                element.contains("caller") && element["caller"] == true ? "caller" : "free";
            paths.merge(keyPaths(element, path + "[" + kind + "]"));
        }
    }
    return paths;
}

TEST(JsonDocument, TheLayoutOfEachKindOfRow) {
    NodeRow free;
    free.freeNodeText = "Free for a caller";
    NodeRow refused;
    refused.refused = true;
    refused.freeNodeText = "You do not have access to this node.";
    const json calls = json::parse(jsonDocument(
        boardOf({caller(LastField::kCalls, 7), caller(LastField::kNewCaller, 0), free, refused})));
    EXPECT_EQ(keysOf(calls), (std::set<std::string>{"version", "board", "made", "lastFieldKind",
                                                    "nodeCount", "nodesInUse", "nodes"}));
    EXPECT_EQ(calls["version"], 1);
    EXPECT_EQ(calls["made"], "2026-01-02T03:04:05-05:30");
    EXPECT_EQ(calls["lastFieldKind"], "calls");
    EXPECT_EQ(calls["nodeCount"], 4);
    EXPECT_EQ(calls["nodesInUse"], 2);
    EXPECT_EQ(calls["nodes"][0], json::parse(R"({"node": 1, "caller": true, "name": "Ann",
        "city": "Whitby", "activity": "In a Door", "activityKnown": true,
        "speed": {"bitsPerSecond": 28800, "errorCorrection": true, "local": false,
                  "text": "28800E"},
        "lastField": {"kind": "calls", "value": 7, "text": "7"}})"));
    EXPECT_EQ(calls["nodes"][1]["lastField"],
              json::parse(R"({"kind": "calls", "value": 0, "text": "New!"})"));
    EXPECT_EQ(calls["nodes"][2], json::parse(R"({"node": 3, "caller": false, "refused": false,
                                                "text": "Free for a caller"})"));
    EXPECT_EQ(calls["nodes"][3]["refused"], true);

    const json security =
        json::parse(jsonDocument(boardOf({caller(LastField::kSecurityLevel, -12)}, "S")));
    EXPECT_EQ(security["lastFieldKind"], "securityLevel");
    EXPECT_EQ(security["nodes"][0]["lastField"],
              json::parse(R"({"kind": "securityLevel", "value": -12, "text": "-12"})"));
}

// Whatever ZAVI.CFG chooses for the last column, the documents of two
// boards have the same keys.
TEST(JsonDocument, BoardsWithEitherLastFieldHaveTheSameKeys) {
    NodeRow free;
    free.freeNodeText = "Free";
    const json calls = json::parse(jsonDocument(
        boardOf({caller(LastField::kCalls, 7), caller(LastField::kNewCaller, 0), free})));
    const json security =
        json::parse(jsonDocument(boardOf({caller(LastField::kSecurityLevel, 100), free}, "S")));
    EXPECT_EQ(keyPaths(calls), keyPaths(security));
    EXPECT_TRUE(keyPaths(calls).contains("nodes[caller].lastField.kind"));
}

// The speed as a number, its error correction and a local caller, beside
// the text as the speed file holds it; an empty text is empty.
TEST(JsonDocument, TheSpeedIsANumberAFlagAndTheText) {
    struct Case {
        std::string speed;  // as the row holds it
        std::string json;
    };
    const Case cases[] = {
        {"14400 ", R"({"bitsPerSecond": 14400, "errorCorrection": false, "local": false,
                       "text": "14400 "})"},
        {"115200E", R"({"bitsPerSecond": 115200, "errorCorrection": true, "local": false,
                        "text": "115200E"})"},
        {"LocalE", R"({"bitsPerSecond": null, "errorCorrection": true, "local": true,
                       "text": "LocalE"})"},
        {" ", R"({"bitsPerSecond": null, "errorCorrection": false, "local": false, "text": ""})"},
        {"", R"({"bitsPerSecond": null, "errorCorrection": false, "local": false, "text": ""})"},
        {"fast", R"({"bitsPerSecond": null, "errorCorrection": false, "local": false,
                     "text": "fast"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.speed + "\"");
        NodeRow row = caller(LastField::kCalls, 1);
        row.speed = c.speed;
        EXPECT_EQ(json::parse(jsonDocument(boardOf({row})))["nodes"][0]["speed"],
                  json::parse(c.json));
    }
}

// A node text holds the sysop's colour codes for the colour bulletin; the
// document gives the text without them, as the page shows it, and no text
// of blanks alone.
TEST(JsonDocument, ANodeTextComesWithoutTheSysopsColourCodes) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"Back \x1B[5;31mat nine\x1B[0m!", "Back at nine!"},
        {"\x1B[1;33mOpen", "Open"},
        {"a\x1B[3Cb", "a   b"},
        {" ", ""},
        {"   ", ""},
        {" Free ", " Free "},
        {"bell\x07 and \x1B(0", "bell  and  (0"},  // other control bytes are blanks, as on the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NodeRow free;
        free.freeNodeText = c.text;
        EXPECT_EQ(json::parse(jsonDocument(boardOf({free})))["nodes"][0]["text"], c.json);
    }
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
