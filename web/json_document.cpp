/*
 * Builds the JSON text by joining strings, with no library behind it. jsonDocument writes the head
 * and passes each row to nodeObject, which branches on whether the row has a caller and leaves the
 * speed to speedObject. The board's name and the rows' texts all end in jsonString, where code
 * page 437 bytes become escaped UTF-8, so a new text field has to go through it too.
 */
#include "web/json_document.h"

#include <cstdio>

#include "board/speed_file.h"
#include "platform/cp437.h"
#include "web/shown_text.h"

namespace zavi {

namespace {

// A code page 437 text as a JSON string: UTF-8, with the quote, the
// backslash and every control character escaped.
std::string jsonString(std::string_view cp437) {
    std::string json = "\"";
    for (char byte : cp437) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would widen to
        // the wrong number.
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (byte == '\n') {
            json += "\\n";
        } else if (byte == '\r') {
            json += "\\r";
        } else if (byte == '\t') {
            json += "\\t";
        } else if (isControlByte(byte)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", value);
            json += escape;
        } else {
            json += cp437ToUtf8(std::string_view(&byte, 1));
        }
    }
    return json + "\"";
}

std::string jsonBool(bool value) {
    return value ? "true" : "false";
}

// A row's text: unpadded, a text of blanks alone empty.
std::string jsonText(std::string_view cp437) {
    return jsonString(webText(cp437));
}

std::string speedObject(std::string_view text) {
    const ConnectionSpeed speed = connectionSpeed(text);
    return "{\"bitsPerSecond\": " +
           (speed.bitsPerSecond ? std::to_string(*speed.bitsPerSecond) : std::string("null")) +
           ", \"errorCorrection\": " + jsonBool(speed.errorCorrection) +
           ", \"local\": " + jsonBool(speed.local) + ", \"text\": " + jsonText(text) + "}";
}

std::string nodeObject(const NodeRow& row) {
    std::string json =
        "{\"node\": " + std::to_string(row.node) + ", \"caller\": " + jsonBool(row.hasCaller);
    // shownCharacters runs before jsonText, so a text of colour codes and blanks alone comes out
    // empty.
    if (!row.hasCaller) {
        // The sysop's colour codes are the colour bulletin's business.
        return json + ", \"refused\": " + jsonBool(row.refused) +
               ", \"text\": " + jsonText(shownCharacters(row.freeNodeText)) + "}";
    }
    // The kind comes from the row itself, and the last text goes through jsonString, which keeps
    // it even when it is all blanks.
    return json + ", \"name\": " + jsonText(row.name) + ", \"city\": " + jsonText(row.city) +
           ", \"activity\": " + jsonText(row.activity) +
           ", \"activityKnown\": " + jsonBool(row.activityKnown) +
           ", \"speed\": " + speedObject(row.speed) + ", \"lastField\": {\"kind\": \"" +
           std::string(lastFieldKind(row.lastField == LastField::kSecurityLevel)) +
           "\", \"value\": " + std::to_string(row.lastFieldValue) +
           ", \"text\": " + jsonString(lastFieldText(row)) + "}}";
}

}  // namespace

std::string jsonDocument(const WebBoard& board) {
    std::string json = "{\n";
    json += "  \"version\": " + std::to_string(kJsonVersion) + ",\n";
    json += "  \"board\": " + jsonString(board.boardName) + ",\n";
    json += "  \"made\": \"" + isoTime(board.madeAt) + "\",\n";
    json += "  \"lastFieldKind\": \"" +
            std::string(lastFieldKind(board.config.showsSecurityLevel())) + "\",\n";
    json += "  \"nodeCount\": " + std::to_string(board.rows.size()) + ",\n";
    json += "  \"nodesInUse\": " + std::to_string(nodesInUse(board)) + ",\n";
    json += "  \"nodes\": [";
    for (std::size_t index = 0; index < board.rows.size(); ++index) {
        // The comma goes before each row but the first, so none trails; without rows the array is
        // still valid JSON.
        json += index == 0 ? "\n    " : ",\n    ";
        json += nodeObject(board.rows[index]);
    }
    return json + "\n  ]\n}\n";
}

}  // namespace zavi
