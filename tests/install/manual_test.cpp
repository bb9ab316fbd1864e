// The manual pages: each renders without a warning, and zavi(1) explains
// every error the generator can log.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "support/program_run.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// Runs the pages of the source tree through groff and man as child processes, then checks zavi(1)
// against the generator's source, read as plain text. For that second check a regular expression
// collects the error numbers from the source into a set, and each number must have its entry in
// the DIAGNOSTICS section. The comparison goes from the source to the page, not back.
const fs::path kManualDirectory = fs::path(ZAVI_SOURCE_DIR) / "docs" / "man";

TEST(ManualPages, RenderWithoutAWarning) {
    for (const char* page : {"zavi.1", "zavicfg.1", "zavi-view.1", "zavi-web.1", "zavi.cfg.5"}) {
        SCOPED_TRACE(page);
        const std::string path = (kManualDirectory / page).string();
        // -ww turns on all warnings and -z suppresses the formatted output, which leaves only the
        // messages.
        ProgramOutcome groff = runProgram({.argv = {"groff", "-man", "-ww", "-z", path}});
        EXPECT_EQ(groff.exitCode, 0);
        // groff can warn and still exit with 0, so the error stream has to be empty too.
        EXPECT_EQ(groff.errors, "");
        // man-db's own check, as lintian runs it, at the width of a terminal.
        ProgramOutcome man = runProgram({.argv = {"man", "--warnings", "-E", "UTF-8", "-l", path},
                                         .environment = {"MANWIDTH=80"}});
        EXPECT_EQ(man.exitCode, 0);
        EXPECT_EQ(man.errors, "");
        EXPECT_NE(man.output.find("NAME"), std::string::npos);
    }
}

// The numbers of the generator's error states (board/run_status.h),
// each of which the error report logs, two digits each.
std::set<std::string> loggedErrorNumbers() {
    std::optional<std::string> source =
        readFileBytes(fs::path(ZAVI_SOURCE_DIR) / "board" / "run_status.h");
    EXPECT_TRUE(source);
    std::set<std::string> numbers;
    const std::regex errorState("\\bk[A-Za-z]+ = ([0-9]+),");
    for (std::sregex_iterator it(source->begin(), source->end(), errorState), end; it != end;
         ++it) {
        const std::string number = (*it)[1];
        numbers.insert(number.size() == 1 ? "0" + number : number);
    }
    return numbers;
}

TEST(ManualPages, TheGeneratorsPageExplainsEveryErrorOfTheLog) {
    const std::set<std::string> numbers = loggedErrorNumbers();
    // If the wording in the source changed and the expression matched nothing, the loop below
    // would pass without checking a number.
    ASSERT_GE(numbers.size(), 12u);
    std::optional<std::string> page = readFileBytes(kManualDirectory / "zavi.1");
    ASSERT_TRUE(page);
    const std::size_t diagnostics = page->find("\n.SH DIAGNOSTICS\n");
    ASSERT_NE(diagnostics, std::string::npos);
    // The search starts one past the section's own heading. If no section follows, npos minus the
    // offset is still longer than the rest, and substr stops at the end of the page.
    const std::string section =
        page->substr(diagnostics, page->find("\n.SH ", diagnostics + 1) - diagnostics);
    for (const std::string& number : numbers) {
        EXPECT_NE(section.find(".B Error " + number + " = "), std::string::npos)
            << "error " << number << " is not explained in zavi(1)";
    }
}

}  // namespace
}  // namespace zavi::testing
