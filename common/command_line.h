// Options in the GNU manner, for the programs that take them (zavi-web,
// zavi-view, and zavicfg's --help and --version), on every platform: a
// parser of its own, so that nothing depends on the system's getopt.
//
//   --name=VALUE, --name VALUE   a long option with its value (the next
//                                argument, whatever it begins with)
//   --name                       a long option without one; --name=VALUE
//                                is then an error
//   -x VALUE, -xVALUE            a short option with its value
//   -abc                         short options without values, together;
//                                the last of them may take a value: -ab5
//   --                           the end of the options: all after it are
//                                operands
//   -, and anything not beginning with -   an operand, wherever it stands
//
// Names are taken whole, never abbreviated. The parse stops at the first
// error; what stood before it is kept, so that a program can still answer a
// --help that came first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zavi {

struct OptionSpec {
    std::string_view name;  // the long name, without "--"
    char letter;            // the short name, 0 for none
    bool takesValue;
};

struct GivenOption {
    std::string_view name;  // the long name of its OptionSpec
    std::string value;      // empty for an option without a value
};

struct ParsedArguments {
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string> operands;
    // What is wrong with the arguments, as the GNU programs word it, naming
    // the option: "unrecognized option '--x'", "option '--config' requires
    // an argument", "invalid option -- 'x'" and the like; empty when nothing is.
    std::string error;
};

// The arguments a program's main was given, without the program's name.
inline std::vector<std::string> commandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// The options and operands of `arguments` (without the program's name), the
// options those of `specs`.
ParsedArguments parseArguments(const std::vector<std::string>& arguments,
                               const std::vector<OptionSpec>& specs);

// What the GNU programs put under a usage error, with its line end:
// "Try 'zavi-web --help' for more information.\n".
inline std::string helpHint(std::string_view program) {
    return "Try '" + std::string(program) + " --help' for more information.\n";
}

}  // namespace zavi
