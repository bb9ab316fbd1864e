#include "web/json_document.h"

#include <cstdio>

#include "common/text.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

// A code page 437 text as a JSON string: UTF-8, with the quote, the
// backslash and every control character escaped.
std::string jsonString(std::string_view cp437) {
    std::string json = "\"";
    for (char byte : cp437) {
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

std::string nodeObject(const NodeRow& row) {
    std::string json =
        "{\"node\": " + std::to_string(row.node) + ", \"caller\": " + jsonBool(row.hasCaller);
    if (!row.hasCaller) {
        return json + ", \"refused\": " + jsonBool(row.refused) +
               ", \"text\": " + jsonString(row.freeNodeText) + "}";
    }
    json += ", \"name\": " + jsonString(row.name) + ", \"city\": " + jsonString(row.city) +
            ", \"activity\": " + jsonString(row.activity) +
            ", \"activityKnown\": " + jsonBool(row.activityKnown) +
            ", \"speed\": " + jsonString(row.speed);
    if (row.lastField == LastField::kSecurityLevel) {
        return json + ", \"securityLevel\": " + std::to_string(row.lastFieldValue) + "}";
    }
    return json + ", \"calls\": " + std::to_string(row.lastFieldValue) +
           ", \"newCaller\": " + jsonBool(row.lastField == LastField::kNewCaller) + "}";
}

}  // namespace

std::string jsonDocument(const WebBoard& board) {
    std::string json = "{\n";
    json += "  \"board\": " + jsonString(board.boardName) + ",\n";
    json += "  \"made\": \"" + isoTime(board.madeAt) + "\",\n";
    json += std::string("  \"lastField\": \"") +
            (board.config.showsSecurityLevel() ? "securityLevel" : "calls") + "\",\n";
    json += "  \"nodeCount\": " + std::to_string(board.rows.size()) + ",\n";
    json += "  \"nodes\": [";
    for (std::size_t index = 0; index < board.rows.size(); ++index) {
        json += index == 0 ? "\n    " : ",\n    ";
        json += nodeObject(board.rows[index]);
    }
    return json + "\n  ]\n}\n";
}

}  // namespace zavi
