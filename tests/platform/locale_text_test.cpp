// Text in the locale's character set as UTF-8: what ZAVI_BOARD_NAME is
// converted from before it becomes code page 437; and the character set of
// the terminal that a locale gives.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/posix/posix_locale.h"
#include "platform/posix/posix_platform.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "support/test_locales.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

TEST(TextToUtf8, ConvertsFromTheNamedCharacterSetAndRefusesWhatIsNotItsText) {
    struct Case {
        std::string text;
        std::string charset;
        std::optional<std::string> utf8;
    };
    const std::vector<Case> cases = {
        {"Z\xF6ld S\xE1rk\xE1ny", "ISO-8859-1", "Z\xC3\xB6ld S\xC3\xA1rk\xC3\xA1ny"},
        {"Z\xF6ld", "ISO-8859-2", "Z\xC3\xB6ld"},
        {"\xA4", "ISO-8859-15", "\xE2\x82\xAC"},  // the euro sign
        {"plain", "UTF-8", "plain"},
        {"Z\xC3\xB6ld", "UTF-8", "Z\xC3\xB6ld"},
        {"Z\xF6ld", "UTF-8", std::nullopt},   // Latin-1 bytes are no UTF-8
        {"cut \xC3", "UTF-8", std::nullopt},  // a sequence cut short
        {"x", "NO-SUCH-CHARSET", std::nullopt},
        // Longer than the conversion's buffer.
        {std::string(1000, '\xE9'), "ISO-8859-1", repeat("\xC3\xA9", 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset + " \"" + c.text.substr(0, 20) + "\"");
        EXPECT_EQ(textToUtf8(c.text, c.charset), c.utf8);
    }
}

// Sets LC_ALL for one test and puts the previous value back.
class LocaleVariable {
  public:
    explicit LocaleVariable(const char* value) {
        if (const char* previous = ::getenv("LC_ALL")) {
            previous_ = previous;
        }
        ::setenv("LC_ALL", value, 1);
    }
    ~LocaleVariable() {
        if (previous_) {
            ::setenv("LC_ALL", previous_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }

  private:
    std::optional<std::string> previous_;
};

TEST(LocaleCharset, UnicodeLocalesAndThePlainCLocaleGiveUtf8) {
    for (const char* locale : {"C.UTF-8", "C", "POSIX"}) {
        SCOPED_TRACE(locale);
        LocaleVariable set(locale);
        EXPECT_EQ(localeCharset(), "UTF-8");
        EXPECT_EQ(localeTextToUtf8("Z\xC3\xB6ld"), "Z\xC3\xB6ld");
    }
}

// The terminal's character set, as a program that starts in the
// environment `environment` finds it ("NAME=value" set, "NAME" removed),
// told by what code page 437's ─, é and ¢ are sent as. In a child, as the
// answer is kept once asked.
std::string sentIn(const std::vector<std::string>& environment) {
    ScratchDirectory scratch("zavi-charset-");
    const fs::path answer = scratch.path() / "sent";
    const ChildOutcome outcome = runInChild([&] {
        for (const std::string& variable : environment) {
            const std::size_t equals = variable.find('=');
            if (equals == std::string::npos) {
                ::unsetenv(variable.c_str());
            } else {
                ::setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
            }
        }
        PosixPlatform platform;
        writeFileBytes(answer, platform.terminalCharset().encode("\xC4\x82\x9B"));
        return 0;
    });
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0);
    return readFileBytes(answer).value_or("(nothing)");
}

// Only a UTF-8 locale gets UTF-8. Every other one, the C and POSIX locales
// (which name ASCII alone, and where a terminal that is not in UTF-8 mode
// takes UTF-8's bytes for controls), a Latin-1 one and one this system
// lacks (where the program runs in the C locale), gets ASCII stand-ins.
// ZAVI_CHARSET chooses otherwise; "locale" and a name it does not know
// leave it to the locale.
TEST(TerminalCharset, OnlyAUtf8LocaleGetsUtf8UnlessZaviCharsetSaysOtherwise) {
    const std::string utf8 = "\xE2\x94\x80\xC3\xA9\xC2\xA2";
    const std::string ascii = "-e?";
    struct Case {
        std::string name;
        std::vector<std::string> environment;
        std::string sent;
    };
    std::vector<Case> cases = {
        {"C.UTF-8", {"LC_ALL=C.UTF-8", "ZAVI_CHARSET"}, utf8},
        {"C, nothing set", {"LC_ALL", "LC_CTYPE", "LANG", "ZAVI_CHARSET"}, ascii},
        {"C", {"LC_ALL=C", "ZAVI_CHARSET"}, ascii},
        {"POSIX", {"LC_ALL=POSIX", "ZAVI_CHARSET"}, ascii},
        {"a locale this system lacks", {"LC_ALL=xx_NO.SUCH-LOCALE", "ZAVI_CHARSET"}, ascii},
        {"C with ZAVI_CHARSET=utf-8", {"LC_ALL=C", "ZAVI_CHARSET=utf-8"}, utf8},
        {"C with ZAVI_CHARSET=UTF8", {"LC_ALL=C", "ZAVI_CHARSET=UTF8"}, utf8},
        {"C with ZAVI_CHARSET=cp437", {"LC_ALL=C", "ZAVI_CHARSET=cp437"}, "\xC4\x82\x9B"},
        {"C.UTF-8 with ZAVI_CHARSET=ascii", {"LC_ALL=C.UTF-8", "ZAVI_CHARSET=ascii"}, ascii},
        {"C.UTF-8 with ZAVI_CHARSET=locale", {"LC_ALL=C.UTF-8", "ZAVI_CHARSET=locale"}, utf8},
        {"C with ZAVI_CHARSET=latin1, a name it does not know",
         {"LC_ALL=C", "ZAVI_CHARSET=latin1"},
         ascii},
    };
    std::string why;
    const std::optional<TestLocale> latin1 = latin1Locale(why);
    if (latin1) {
        std::vector<std::string> environment = latin1->environment;
        environment.push_back("ZAVI_CHARSET");
        cases.push_back({latin1->name, environment, ascii});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentIn(c.environment), c.sent);
    }
    if (!latin1) {
        GTEST_SKIP() << "the Latin-1 case: " << why;
    }
}

// `utf8` in ASCII, as iconv spells it (transliterates it) in C.UTF-8.
std::string transliterated(const std::string& utf8) {
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const locale_t previous = ::uselocale(locale);
    std::string spelt;
    iconv_t converter = ::iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (converter != reinterpret_cast<iconv_t>(-1)) {
        std::string in = utf8;
        char* from = in.data();
        std::size_t fromLeft = in.size();
        char buffer[16] = {};
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        if (::iconv(converter, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1)) {
            spelt.assign(buffer, sizeof buffer - toLeft);
        }
        ::iconv_close(converter);
    }
    ::uselocale(previous);
    ::freelocale(locale);
    return spelt;
}

// Each code page 437 character has its documented ASCII stand-in (cp437.h),
// told here from what the character is: the lines of the box-drawing
// characters "-" and "|", the rest of them "+"; the block and shade
// characters and the black square "#"; a Latin letter the first letter of
// its ASCII spelling (as iconv's transliteration spells it); the no-break
// space a blank; "?" for the rest. No byte 0x80 to 0xFF is sent.
TEST(TerminalCharset, EachCharacterOutsideAsciiHasItsStandIn) {
    const TerminalCharset charset = TerminalCharset::ascii();
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char32_t c = cp437ToUnicode(static_cast<std::uint8_t>(byte));
        SCOPED_TRACE(std::to_string(byte) + ": " +
                     cp437ToUtf8(std::string(1, static_cast<char>(byte))));
        char expected = '?';
        if (c == 0x2500 || c == 0x2550) {
            expected = '-';
        } else if (c == 0x2502 || c == 0x2551) {
            expected = '|';
        } else if (c >= 0x2500 && c <= 0x257F) {
            expected = '+';
        } else if ((c >= 0x2580 && c <= 0x259F) || c == 0x25A0) {
            expected = '#';
        } else if (c == 0x00A0) {
            expected = ' ';
        } else if ((c >= 0x00C0 && c <= 0x00FF && c != 0x00F7) || c == 0x00AA || c == 0x00BA ||
                   c == 0x0192) {
            const std::string spelt =
                transliterated(cp437ToUtf8(std::string(1, static_cast<char>(byte))));
            ASSERT_FALSE(spelt.empty());
            expected = spelt.front();
        }
        EXPECT_EQ(charset.encode(std::string(1, static_cast<char>(byte))),
                  std::string(1, expected));
    }
}

// Code page 437 that a locale names is sent as it is but for the bytes 0x80
// to 0x9F, which a terminal takes for controls: their characters are their
// stand-ins. Only ZAVI_CHARSET=cp437 (or zavi-view --charset=cp437) sends
// those bytes.
TEST(TerminalCharset, CodePage437OfALocaleSendsNoByteATerminalTakesForAControl) {
    struct Case {
        std::string charset;
        std::string cp437;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"IBM437", "\x81\x9B\xB3\xE1", "u?\xB3\xE1"},
        {"CP437", "\x8E\xC4", "A\xC4"},
        {"ISO-8859-1", "\x81\x99\xC4\xCD", "uO--"},
        {"KOI8-R", "\xC4\xCD", "--"},
        {"NO-SUCH-CHARSET", "\x81", "u"},
        {"UTF-8", "\x9B\xC4", "\xC2\xA2\xE2\x94\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(terminalCharsetNamed(c.charset).encode("ok " + c.cp437), "ok " + c.shown);
    }
    std::string everything;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        everything.push_back(static_cast<char>(byte));
    }
    for (char byte : TerminalCharset::localeCodePage437().encode(everything)) {
        const auto value = static_cast<unsigned char>(byte);
        EXPECT_FALSE(value < 0x20 || value == 0x7F || (value >= 0x80 && value <= 0x9F))
            << static_cast<int>(value);
    }
}

// A key typed on a terminal of a single-byte character set is the code
// page 437 character it stands for, or none: in ASCII, none above 0x7F.
TEST(TerminalCharset, ATypedByteIsTheCharacterItStandsFor) {
    const TerminalCharset ascii = TerminalCharset::ascii();
    EXPECT_EQ(ascii.typedCharacter('a'), 'a');
    EXPECT_EQ(ascii.typedCharacter(0xE9), std::nullopt);  // é in Latin-1
    EXPECT_EQ(ascii.typedCharacter(0x9B), std::nullopt);
    const TerminalCharset locale437 = TerminalCharset::localeCodePage437();
    EXPECT_EQ(locale437.typedCharacter(0xA4), 0xA4);  // ñ
    EXPECT_EQ(locale437.typedCharacter(0x9B), std::nullopt);
    EXPECT_EQ(TerminalCharset::codePage437().typedCharacter(0x9B), 0x9B);
}

// A host text (a path, a message that quotes one) on the terminal: its
// control characters, C1 ones and bytes that are no UTF-8 as stand-ins;
// outside UTF-8, the ASCII stand-in of each character code page 437 holds.
TEST(TerminalCharset, HostTextsReachTheTerminalWithoutControlCharacters) {
    struct Case {
        std::string charset;
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"UTF-8", "/home/Z\xC3\xB6ld\n", "/home/Z\xC3\xB6ld\n"},
        {"UTF-8",
         "Bob\xC2\x9B"
         "6n\xC2\x9D"
         "0;pwned\xC2\x9C",
         "Bob?6n?0;pwned?"},
        {"UTF-8",
         "Bob\x9B"
         "6n",
         "Bob?6n"},                                                // a lone byte
        {"UTF-8", "\x1B]0;X\x07 \x7F\t", "?]0;X? ??"},             // C0 and DEL
        {"UTF-8", "\xE0\x82\x9B \xED\xA0\x80 \xC3", "??? ??? ?"},  // overlong, surrogate, cut
        {"UTF-8", "\xE2\x82\xAC", "\xE2\x82\xAC"},                 // € stays
        {"ISO-8859-1", "Z\xC3\xB6ld \xE2\x82\xAC \xC2\x9B \xE2\x95\x91", "Zold ? ? |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset + " \"" + c.text + "\"");
        EXPECT_EQ(terminalCharsetNamed(c.charset).hostText(c.text), c.shown);
    }
}

}  // namespace
}  // namespace zavi::testing
