/*
 * Walks a log from separator to separator and cuts out the entries; one malformed entry voids the
 * whole result.
 */
#include "support/error_log.h"

namespace zavi::testing {

std::optional<std::vector<LogEntry>> logEntries(std::string_view log) {
    std::vector<LogEntry> entries;
    std::size_t at = 0;
    while (at < log.size()) {
        if (log.compare(at, kLogSeparator.size(), kLogSeparator) != 0) {
            return std::nullopt;
        }
        const std::size_t header = at + kLogSeparator.size();
        const std::size_t headerEnd = log.find("\r\n", header);
        // A header shorter than the stamp would make the length subtraction below wrap around.
        if (headerEnd == std::string_view::npos || headerEnd - header < kLogStampLength) {
            return std::nullopt;
        }
        // Searching from the header's end finds a separator directly after it too, which gives an
        // entry with empty text.
        const std::size_t next = log.find(kLogSeparator, headerEnd);
        const std::size_t end = next == std::string_view::npos ? log.size() : next;
        entries.push_back(LogEntry{
            std::string(log.substr(header, kLogStampLength)),
            std::string(log.substr(header + kLogStampLength, headerEnd - header - kLogStampLength)),
            std::string(log.substr(headerEnd + 2, end - headerEnd - 2))});
        at = end;
    }
    return entries;
}

std::optional<int> errorNumber(const LogEntry& entry) {
    const std::string_view text = entry.text;
    // "Error 07 = " has 11 characters, its digits at 6 and 7, and gives 7. The length is tested
    // first, so the indexes exist.
    if (text.size() < 11 || !text.starts_with("Error ") || text.substr(8, 3) != " = " ||
        text[6] < '0' || text[6] > '9' || text[7] < '0' || text[7] > '9') {
        return std::nullopt;
    }
    return (text[6] - '0') * 10 + (text[7] - '0');
}

}  // namespace zavi::testing
