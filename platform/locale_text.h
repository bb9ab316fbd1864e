// Text in the character set of the user's locale, such as the value of an
// environment variable, as UTF-8, from which code page 437 is made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavi {

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), as iconv names it: "UTF-8", "ISO-8859-1" and the like. The C and
// POSIX locales name plain ASCII, in which no byte above 0x7F means
// anything; as in most current programs, their text is taken as UTF-8.
std::string localeCharset();

// `text` in the character set `charset` as UTF-8; nothing when the text is
// not valid in that character set or iconv does not know it.
std::optional<std::string> textToUtf8(std::string_view text, const std::string& charset);

// `text` in the locale's character set as UTF-8 (textToUtf8 with localeCharset()).
std::optional<std::string> localeTextToUtf8(std::string_view text);

}  // namespace zavi
