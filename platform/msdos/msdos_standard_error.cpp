// Standard error on DOS (platform/standard_error.h).
#include <io.h>
#include <unistd.h>

#include "platform/standard_error.h"

namespace zavi {

// A message as a DOS text: its control bytes shown as stand-ins, each line
// ending in CR LF.
void writeStandardError(const TerminalCharset&, std::string_view message) {
    std::string text;
    for (char c : visibleControls(message)) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    std::string_view bytes = text;
    while (!bytes.empty()) {
        const ssize_t written = ::_write(STDERR_FILENO, bytes.data(), bytes.size());
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace zavi
