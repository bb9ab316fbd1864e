// zavi-web(1): it renders without a warning, and it documents every option
// the program's help names.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/program_run.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// Holds the page's source to two things: both formatters must accept it with empty error output,
// and its OPTIONS section must name the long options that the built program prints in its help. An
// option added to the help therefore has to be added to this page as well.
const fs::path kPage = fs::path(ZAVI_SOURCE_DIR) / "docs" / "man" / "zavi-web.1";

TEST(WebManualPage, RendersWithoutAWarning) {
    const ProgramOutcome groff =
        runProgram(ProgramRun{{"/usr/bin/groff", "-man", "-ww", "-z", kPage.string()}, "", {}});
    EXPECT_EQ(groff.exitCode, 0);
    EXPECT_EQ(groff.errors, "");
    // man-db's own check, at the width of a terminal.
    const ProgramOutcome man =
        runProgram(ProgramRun{{"/usr/bin/man", "--warnings", "-E", "UTF-8", "-l", kPage.string()},
                              "",
                              {"MANWIDTH=80", "MAN_KEEP_FORMATTING", "PAGER=cat"}});
    EXPECT_EQ(man.exitCode, 0);
    EXPECT_EQ(man.errors, "");
    EXPECT_NE(man.output.find("SYNOPSIS"), std::string::npos);
}

TEST(WebManualPage, DocumentsEveryOptionOfTheHelp) {
    const ProgramOutcome help =
        runProgram(ProgramRun{{builtProgram("zavi-web").string(), "--help"}, "", {}});
    ASSERT_EQ(help.exitCode, 0);
    std::set<std::string> options;
    const std::regex option("--([a-z]+)");
    for (std::sregex_iterator it(help.output.begin(), help.output.end(), option), end; it != end;
         ++it) {
        options.insert((*it)[1]);
    }
    // A floor for the collection: if the pattern stopped matching the help, the loop below would
    // run over an empty set and pass.
    ASSERT_GE(options.size(), 8u);
    std::string page = readFileBytes(kPage).value_or("");
    // The page's source may write a hyphen as "\-", so "\-\-html" becomes "--html" before the
    // search.
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) {
        page.replace(at, 2, "-");
    }
    const std::size_t section = page.find("\n.SH OPTIONS\n");
    ASSERT_NE(section, std::string::npos);
    // The search for the next heading starts one character on, past this section's own. For a last
    // section find gives npos, and substr then stops at the page's end.
    const std::string options_section =
        page.substr(section, page.find("\n.SH ", section + 1) - section);
    for (const std::string& name : options) {
        EXPECT_NE(options_section.find("--" + name), std::string::npos)
            << "--" << name << " is not in the OPTIONS of zavi-web(1)";
    }
}

}  // namespace
}  // namespace zavi::testing
