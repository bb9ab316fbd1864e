// The GNU option parser the programs share: options with and without
// values in their long and short forms, operands anywhere, the end of the
// options, and the errors, each naming its option.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavi {
namespace {

const std::vector<OptionSpec> kSpecs = {
    {"config", 'c', true},    {"level", 'l', true}, {"watch", 'w', false},
    {"no-pause", 'n', false}, {"html", 0, true},    {"help", 0, false},
};

// The options as "name=value" (or "name" without a value), in order.
std::vector<std::string> shown(const ParsedArguments& parsed) {
    std::vector<std::string> options;
    for (const GivenOption& option : parsed.options) {
        options.push_back(std::string(option.name) +
                          (option.value.empty() ? "" : "=" + option.value));
    }
    return options;
}

TEST(CommandLine, OptionsAndOperandsInTheirGnuForms) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> options;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"--config=a.cfg", "--level", "5"}, {"config=a.cfg", "level=5"}, {}},
        {{"--html", "--watch"}, {"html=--watch"}, {}},    // a value may begin with "-"
        {{"--html=", "--watch"}, {"html", "watch"}, {}},  // an empty value
        {{"--html=a=b"}, {"html=a=b"}, {}},
        {{"-c", "a.cfg", "-l5"}, {"config=a.cfg", "level=5"}, {}},
        {{"-nw"}, {"no-pause", "watch"}, {}},
        {{"-wl5"}, {"watch", "level=5"}, {}},
        {{"-wc", "a.cfg"}, {"watch", "config=a.cfg"}, {}},
        {{"a", "--watch", "b"}, {"watch"}, {"a", "b"}},
        {{"-", "-n"}, {"no-pause"}, {"-"}},
        {{"-n", "--", "--watch", "-c"}, {"no-pause"}, {"--watch", "-c"}},
        {{"--", "--"}, {}, {"--"}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments) {
            trace += " " + argument;
        }
        SCOPED_TRACE(trace);
        const ParsedArguments parsed = parseArguments(c.arguments, kSpecs);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(shown(parsed), c.options);
        EXPECT_EQ(parsed.operands, c.operands);
    }
}

// The parse stops at the first error and keeps what came before it.
TEST(CommandLine, AnErrorNamesItsOptionAndEndsTheParse) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
        std::vector<std::string> optionsBefore;
    };
    const Case cases[] = {
        {{"--help", "--bogus", "--watch"}, "unrecognized option '--bogus'", {"help"}},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'", {}},
        {{"--conf=a.cfg"}, "unrecognized option '--conf=a.cfg'", {}},  // no abbreviations
        {{"--CONFIG=a.cfg"}, "unrecognized option '--CONFIG=a.cfg'", {}},
        {{"--watch=yes"}, "option '--watch' doesn't allow an argument", {}},
        {{"--watch", "--level"}, "option '--level' requires an argument", {"watch"}},
        {{"-x"}, "invalid option -- 'x'", {}},
        {{"-nx", "-w"}, "invalid option -- 'x'", {"no-pause"}},
        {{"-wl"}, "option requires an argument -- 'l'", {"watch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ParsedArguments parsed = parseArguments(c.arguments, kSpecs);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(shown(parsed), c.optionsBefore);
    }
}

}  // namespace
}  // namespace zavi
