// The command line of zavicfg on the platform double: --help and --version
// alone answer without the dialogue, any other argument is ignored, and a
// terminal smaller than the screen is refused before anything is drawn.
#include "setup/setup_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/version.h"
#include "support/fake_platform.h"
#include "support/setup_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;

constexpr char kFirstQuestion[] = "Do you have ANSI.SYS loaded? [Y/n] ";

// The files below the double's root, by path.
std::vector<std::string> filesBelow(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files.push_back(entry.path().lexically_relative(root).string());
    }
    return files;
}

// Twin on a terminal: SetupTerminalTest.HelpAndVersionAnswerWithoutTheDialogue.
TEST(SetupCommand, HelpAndVersionAloneAnswerWithoutTheDialogue) {
    struct Case {
        std::string argument;
        std::string startsWith;
    };
    for (const Case& c :
         {Case{"--help", "Usage: zavicfg\n"}, Case{"--version", gnuVersionText("zavicfg")}}) {
        SCOPED_TRACE(c.argument);
        FakePlatform fake;
        testing::installGenerator(fake);
        const std::vector<std::string> before = filesBelow(fake.root());

        EXPECT_EQ(runSetupCommand(fake, {c.argument}), 0);

        EXPECT_TRUE(fake.stdoutBytes.starts_with(c.startsWith)) << fake.stdoutBytes;
        EXPECT_EQ(fake.stdoutBytes.find('\033'), std::string::npos) << "something was drawn";
        EXPECT_EQ(fake.standardError, "");
        EXPECT_FALSE(fake.keyInputActive);
        EXPECT_TRUE(fake.fileOperations.empty());
        EXPECT_EQ(filesBelow(fake.root()), before);
    }
}

// The setup program takes no arguments: any other argument, or one of the
// two beside another, is ignored and the dialogue runs as without it.
TEST(SetupCommand, AnyOtherArgumentIsIgnored) {
    const std::vector<std::vector<std::string>> cases = {
        {},         {"-h"}, {"--HELP"}, {"--help=x"}, {"--help", "--version"}, {"--version", "x"},
        {"C:\\BBS"}};
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.empty() ? "none" : arguments.front());
        FakePlatform fake;
        testing::installGenerator(fake);
        fake.keys = "n\r";  // no console driver: the dialogue ends at once

        EXPECT_EQ(runSetupCommand(fake, arguments), 0);

        EXPECT_NE(fake.stdoutBytes.find(kFirstQuestion), std::string::npos);
        EXPECT_NE(fake.stdoutBytes.find("Thank you for using ZAVI & ZAVICFG!"), std::string::npos);
        EXPECT_EQ(fake.standardError, "");
    }
}

// Twin on a terminal:
// SetupTerminalTest.ATerminalSmallerThanTheScreenIsRefusedBeforeAnythingIsDrawn.
TEST(SetupCommand, ATerminalSmallerThanTheScreenIsRefusedBeforeAnythingIsDrawn) {
    struct Case {
        std::optional<TerminalSize> size;
        bool refused;
    };
    const std::vector<Case> cases = {
        {TerminalSize{79, 25}, true},
        {TerminalSize{80, 24}, true},
        {TerminalSize{40, 10}, true},
        {TerminalSize{80, 25}, false},
        {TerminalSize{132, 50}, false},
        // A terminal that does not tell its size is given the benefit of the doubt.
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? std::to_string(c.size->columns) + "x" + std::to_string(c.size->rows)
                            : "size unknown");
        FakePlatform fake;
        testing::installGenerator(fake);
        fake.screenSize = c.size;
        fake.keys = "n\r";

        const int code = runSetupCommand(fake, {});

        if (c.refused) {
            EXPECT_EQ(code, kSetupTerminalTooSmall);
            EXPECT_EQ(fake.standardError,
                      "zavicfg: this terminal has " + std::to_string(c.size->columns) +
                          " columns and " + std::to_string(c.size->rows) +
                          " rows; zavicfg needs at least 80 columns and 25 rows.\n");
            EXPECT_EQ(fake.stdoutBytes, "");
            EXPECT_FALSE(fake.keyInputActive);
            EXPECT_TRUE(fake.fileOperations.empty());
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(fake.standardError, "");
            EXPECT_NE(fake.stdoutBytes.find(kFirstQuestion), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zavi
