// Text in the locale's character set as UTF-8: what ZAVI_BOARD_NAME is
// converted from before it becomes code page 437; and whether the locale
// makes the terminal one that shows UTF-8.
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

// Unlike text, a terminal in the C locale is taken at its word: it is shown
// code page 437 as it is. Each in a child, as the answer is kept once asked.
TEST(TerminalIsUtf8, OnlyAUtf8LocaleMakesAUtf8Terminal) {
    struct Case {
        const char* locale;
        bool utf8;
    };
    for (const Case& c : {Case{"C.UTF-8", true}, Case{"C", false}, Case{"POSIX", false},
                          Case{"xx_NO.SUCH-LOCALE", false}}) {
        SCOPED_TRACE(c.locale);
        const ChildOutcome outcome = runInChild([&] {
            ::setenv("LC_ALL", c.locale, 1);
            PosixPlatform platform;
            return platform.terminalIsUtf8() == c.utf8 ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

}  // namespace
}  // namespace zavi::testing
