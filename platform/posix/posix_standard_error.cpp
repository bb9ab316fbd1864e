// Standard error on a POSIX system (platform/standard_error.h).
#include <unistd.h>

#include "platform/posix/posix_io.h"
#include "platform/standard_error.h"

namespace zavi {

// Gathers stream output into lines and converts each to the given character set for standard error
// once its newline arrives or the stream is flushed.
void writeStandardError(const TerminalCharset& charset, std::string_view message) {
    posix::writeAll(STDERR_FILENO, charset.hostText(message));
}

StandardErrorStream::StandardErrorStream(const TerminalCharset& charset)
    : std::ostream(nullptr), buffer_(charset) {
    // Set only here because the base is constructed before buffer_; this also clears the badbit
    // that the null buffer left.
    rdbuf(&buffer_);
}

StandardErrorStream::LineBuffer::int_type StandardErrorStream::LineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    line_.push_back(character);
    if (character == '\n') {
        sync();
    }
    return c;
}

// Goes through overflow, so "a\nb" sends "a\n" at once and keeps "b" for the next newline or
// flush.
std::streamsize StandardErrorStream::LineBuffer::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) {
        overflow(traits_type::to_int_type(text[i]));
    }
    return count;
}

int StandardErrorStream::LineBuffer::sync() {
    if (!line_.empty()) {
        writeStandardError(charset_, line_);
        line_.clear();
    }
    return 0;
}

}  // namespace zavi
