// A locale whose character set is neither UTF-8 nor code page 437, for the
// tests of what reaches a terminal there: ISO-8859-1 (Latin-1), the
// system's own when it has one, else one that glibc's localedef makes from
// the system's locale sources (Debian's package locales) into a directory of
// this test process, which LOCPATH names, so that nothing of the system is
// changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zavi::testing {

struct TestLocale {
    std::string name;  // as LC_ALL names it
    // What a program's environment needs to be in it: "LC_ALL=<name>", and
    // "LOCPATH=<directory>" for one made here.
    std::vector<std::string> environment;
};

// The Latin-1 locale, made once per process; nothing, with why in `why`,
// where there is none and none can be made.
std::optional<TestLocale> latin1Locale(std::string& why);

}  // namespace zavi::testing
