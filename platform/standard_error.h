// Standard error, for the messages of command-line programs (zavi-view,
// zavi-web): what went wrong goes there, apart from the program's output.
// A message may quote a path or a value from a file; it is written as the
// terminal may show it (TerminalCharset::hostText), so that what it quotes
// cannot steer the terminal.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/terminal_charset.h"

namespace zavi {

// Writes the message to standard error, through charset.hostText; a failure
// is ignored, as there is nowhere left to report it.
void writeStandardError(const TerminalCharset& charset, std::string_view message);

// Standard error as a stream of such messages: each line goes out once it
// is complete, and what is left of one at a flush.
class StandardErrorStream : public std::ostream {
  public:
    explicit StandardErrorStream(const TerminalCharset& charset);

  private:
    class LineBuffer : public std::streambuf {
      public:
        explicit LineBuffer(const TerminalCharset& charset) : charset_(charset) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

      private:
        const TerminalCharset& charset_;
        std::string line_;
    };
    LineBuffer buffer_;
};

}  // namespace zavi
