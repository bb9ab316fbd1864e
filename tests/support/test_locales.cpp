/*
 * Finds a Latin-1 locale for the tests in two steps: it searches the output of "locale -a", and
 * failing that has localedef build one in a scratch directory. latin1Locale() runs this search
 * once and keeps both the result and the reason for a failure in statics, so later calls start no
 * programs.
 */
#include "support/test_locales.h"

#include <filesystem>

#include "platform/ascii_case.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace zavi::testing {

namespace {

constexpr char kMadeName[] = "en_US.ISO-8859-1";

std::optional<TestLocale> findOrMake(std::string& why) {
    // The system's own, such as en_US.iso88591.
    const ProgramOutcome listed = runProgram(ProgramRun{{"locale", "-a"}});
    for (std::size_t at = 0; at < listed.output.size();) {
        // The minimum turns npos into the output's end, so a last line without "\n" is still read
        // whole.
        const std::size_t end = std::min(listed.output.find('\n', at), listed.output.size());
        const std::string name = listed.output.substr(at, end - at);
        // Upper-casing lets "en_US.iso88591" match; the first locale with this ending is taken,
        // whatever its language.
        if (upperCase(name).ends_with(".ISO88591")) {
            return TestLocale{name, {"LC_ALL=" + name}};
        }
        at = end + 1;
    }
    // One of this process's own, kept until it ends.
    static const ScratchDirectory directory("zavi-locale-");
    const std::filesystem::path made = directory.path() / kMadeName;
    const ProgramOutcome defined = runProgram(
        ProgramRun{{"localedef", "-i", "en_US", "-c", "-f", "ISO-8859-1", made.string()}});
    // With -c localedef writes its output despite warnings, so the directory's existence decides,
    // and the exit code serves just the message.
    if (!std::filesystem::exists(made)) {
        why = "no ISO-8859-1 locale here, and localedef could not make one (exit " +
              std::to_string(defined.exitCode) + ": " + defined.errors +
              "); Debian's package locales holds what it needs";
        return std::nullopt;
    }
    return TestLocale{kMadeName,
                      {std::string("LC_ALL=") + kMadeName, "LOCPATH=" + directory.path().string()}};
}

}  // namespace

std::optional<TestLocale> latin1Locale(std::string& why) {
    // Must stand before `locale`, whose initialisation writes the reason into it.
    static std::string reason;
    static const std::optional<TestLocale> locale = findOrMake(reason);
    why = reason;
    return locale;
}

}  // namespace zavi::testing
