// The locale's character set and its texts on a POSIX system
// (posix_locale.h), through nl_langinfo and iconv.
#include "platform/posix/posix_locale.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>

#include "platform/cp437.h"

namespace zavi {

namespace {

bool isUtf8Name(std::string_view name) {
    return name == "UTF-8" || name == "utf8" || name == "UTF8" || name == "utf-8";
}

}  // namespace

std::string environmentCodeset() {
    // A locale object of its own, so that the program's global locale stays as it is.
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return std::string();
    }
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
}

std::string localeCharset() {
    // Empty also when the environment names a locale this system lacks.
    std::string charset = environmentCodeset();
    if (charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" ||
        charset == "US-ASCII") {
        return "UTF-8";
    }
    return charset;
}

std::optional<std::string> textToUtf8(std::string_view text, const std::string& charset) {
    iconv_t converter = ::iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string input(text);
    std::string output;
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::array<char, 256> buffer{};
    bool valid = true;
    // Until the input is used up; a final call with no input ends a shift state.
    for (bool flushing = false;;) {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        std::size_t result = flushing ? ::iconv(converter, nullptr, nullptr, &out, &outLeft)
                                      : ::iconv(converter, &in, &inLeft, &out, &outLeft);
        output.append(buffer.data(), buffer.size() - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            valid = false;  // EILSEQ or EINVAL: not text of that character set
            break;
        }
        if (result != static_cast<std::size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = inLeft == 0;
        }
    }
    ::iconv_close(converter);
    if (!valid) {
        return std::nullopt;
    }
    return output;
}

TerminalCharset terminalCharsetNamed(const std::string& charset) {
    if (isUtf8Name(charset)) {
        return TerminalCharset::utf8();
    }
    if (charset == "IBM437" || charset == "CP437" || charset == "437") {
        return TerminalCharset::localeCodePage437();
    }
    return TerminalCharset::ascii();
}

// The locale's own character set, as it names it: plain ASCII for the C
// and POSIX locales and for a locale this system lacks (the program runs in
// the C locale then), rather than the UTF-8 that localeCharset takes their
// texts as.
TerminalCharset localeTerminalCharset() {
    return terminalCharsetNamed(environmentCodeset());
}

std::optional<std::string> localeTextToUtf8(std::string_view text) {
    std::string charset = localeCharset();
    if (isUtf8Name(charset)) {
        return std::string(text);  // checked where it is decoded
    }
    return textToUtf8(text, charset);
}

}  // namespace zavi
