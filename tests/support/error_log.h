// The error log ZAVI.ERR as the tests read it: its entries, split at the
// separator line that opens each one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavi::testing {

// The line that opens every entry: 79 horizontal lines of code page 437.
inline const std::string kLogSeparator = std::string(79, '\xC4') + "\r\n";
// The length of the time stamp that starts an entry's header, such as
// "Tue Dec 22 13:05:09 2026".
inline constexpr std::size_t kLogStampLength = 24;
// What follows the stamp in the header of an entry whose node is not known.
inline const std::string kUnknownNodeHeader = " \xFE ZAVI !FATAL! ERROR occurred on Node?!";

struct LogEntry {
    std::string stamp;      // the header's first kLogStampLength characters
    std::string headerEnd;  // the rest of the header line, without its CR LF
    std::string text;       // the lines after the header, each with its line end
};

// The entries of a log, in order (none for an empty log); nothing when the
// log holds anything else: bytes before its first separator, or an entry
// without a header line of a stamp and more, ended by CR LF.
std::optional<std::vector<LogEntry>> logEntries(std::string_view log);

// The error number of an entry whose text starts "Error NN = "; nothing for
// any other text.
std::optional<int> errorNumber(const LogEntry& entry);

}  // namespace zavi::testing
