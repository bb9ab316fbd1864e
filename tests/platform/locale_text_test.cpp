// Text in the locale's character set as UTF-8: what ZAVI_BOARD_NAME is
// converted from before it becomes code page 437; and the character set of
// the terminal that a locale gives.
#include "platform/locale_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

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

// The C and POSIX locales name no character set beyond ASCII; their
// terminals are taken to show UTF-8, as nearly every terminal does, and as
// text in them is taken. So is the terminal of a locale this system lacks.
// Each in a child, as the answer is kept once asked.
TEST(TerminalCharset, TheCAndPosixLocalesGiveAUtf8Terminal) {
    for (const char* locale : {"C.UTF-8", "C", "POSIX", "xx_NO.SUCH-LOCALE"}) {
        SCOPED_TRACE(locale);
        const ChildOutcome outcome = runInChild([&] {
            ::setenv("LC_ALL", locale, 1);
            PosixPlatform platform;
            return platform.terminalCharset().isUtf8() ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

// A terminal of another character set is shown each code page 437
// character it can show, and the stand-in for the rest; never a byte 0x80
// to 0x9F (a C1 control there) nor another control byte.
TEST(TerminalCharset, AnotherCharacterSetShowsWhatItCanAndNoControlByte) {
    struct Case {
        std::string charset;
        std::string cp437;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // ü and Ö, but no box drawing.
        {"ISO-8859-1", "\x81\x99\xC4\xCD", "\xFC\xD6??"},
        // ƒ (0x9F) is 0x83 in CP1252, a C1 byte elsewhere: a stand-in; é stays.
        {"CP1252", "\x9F\x82", "?\xE9"},
        // KOI8-R puts ─ at 0x80 and ═ at 0xA0.
        {"KOI8-R", "\xC4\xCD", "?\xA0"},
        // Code page 437 named by the locale is still no licence for 0x80-0x9F.
        {"IBM437", "\x9B\x9C\xB3", "??\xB3"},
        {"NO-SUCH-CHARSET", "\x81", "?"},
        {"UTF-8", "\x9B\xC4", "\xC2\xA2\xE2\x94\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        const TerminalCharset charset = terminalCharsetNamed(c.charset);
        EXPECT_EQ(charset.encode("ok " + c.cp437), "ok " + c.shown);
        std::string everything;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            everything.push_back(static_cast<char>(byte));
        }
        const std::string sent = charset.encode(everything);
        if (!charset.isUtf8()) {
            for (char byte : sent) {
                const auto value = static_cast<unsigned char>(byte);
                EXPECT_FALSE(value < 0x20 || value == 0x7F || (value >= 0x80 && value <= 0x9F))
                    << static_cast<int>(value);
            }
        }
    }
}

// A key typed on a terminal of a single-byte character set is the code
// page 437 character it stands for, or none.
TEST(TerminalCharset, ATypedByteIsTheCharacterItStandsFor) {
    const TerminalCharset latin1 = terminalCharsetNamed("ISO-8859-1");
    EXPECT_EQ(latin1.typedCharacter(0xFC), 0x81);  // ü
    EXPECT_EQ(latin1.typedCharacter('a'), 'a');
    EXPECT_EQ(latin1.typedCharacter(0xA4), std::nullopt);  // ¤, which code page 437 lacks
    EXPECT_EQ(latin1.typedCharacter(0x9B), std::nullopt);  // a C1 control there
    EXPECT_EQ(TerminalCharset::codePage437().typedCharacter(0x9B), 0x9B);
}

// A host text (a path, a message that quotes one) on the terminal: its
// control characters, C1 ones and bytes that are no UTF-8 as stand-ins;
// outside UTF-8, what code page 437 and the terminal share.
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
        {"ISO-8859-1", "Z\xC3\xB6ld \xE2\x82\xAC \xC2\x9B", "Z\xF6ld ? ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset + " \"" + c.text + "\"");
        EXPECT_EQ(terminalCharsetNamed(c.charset).hostText(c.text), c.shown);
    }
}

}  // namespace
}  // namespace zavi::testing
