// The character set of the user's locale on a POSIX system, and text in it
// (such as the value of an environment variable) as UTF-8, from which code
// page 437 is made (platform/locale_text.h). The console asks it too, which
// character set the terminal is sent. The two differ in the C and POSIX
// locales: text from them is taken as UTF-8, which is what it nearly always
// is, but a terminal is sent ASCII, since one that is not in UTF-8 mode
// takes UTF-8's bytes for controls.
// Only the POSIX implementation files (and their tests) include this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/locale_text.h"
#include "platform/terminal_charset.h"

namespace zavi {

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), exactly as the system names it ("UTF-8", "ANSI_X3.4-1968" for the
// C locale); empty when the system lacks that locale. The program's own
// locale stays as it is.
std::string environmentCodeset();

// The character set of the locale the environment names, as iconv names
// it: "UTF-8", "ISO-8859-1" and the like, for text read from the
// environment. The C and POSIX locales name plain ASCII, in which no byte
// above 0x7F means anything; as in most current programs, their text is
// taken as UTF-8 (what the terminal is sent is localeTerminalCharset's).
std::string localeCharset();

// `text` in the character set `charset` as UTF-8; nothing when the text is
// not valid in that character set or iconv does not know it.
std::optional<std::string> textToUtf8(std::string_view text, const std::string& charset);

// The terminal character set for a locale of the character set `charset`
// (as the system names it): UTF-8; code page 437 (IBM437, CP437) as a
// locale has it; ASCII for every other one (terminal_charset.h).
TerminalCharset terminalCharsetNamed(const std::string& charset);

// The character set of a terminal in the locale the environment names:
// terminalCharsetNamed(environmentCodeset()), so ASCII for the C and POSIX
// locales and for a locale the system lacks.
TerminalCharset localeTerminalCharset();

}  // namespace zavi
