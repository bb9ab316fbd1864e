/*
 * Sorts command-line arguments into options and operands, guided by a table of option specs. One
 * loop walks the arguments by an index that the option methods also move forward when a value is
 * the following argument, so that value is not read again as an option or operand. Parsing stops
 * at the first error, whose message goes into the result beside whatever was gathered before it.
 */
#include "common/command_line.h"

#include <cstddef>
#include <utility>

namespace zavi {

namespace {

const OptionSpec* longOption(const std::vector<OptionSpec>& specs, std::string_view name) {
    for (const OptionSpec& spec : specs) {
        if (spec.name == name) {
            return &spec;
        }
    }
    return nullptr;
}

const OptionSpec* shortOption(const std::vector<OptionSpec>& specs, char letter) {
    for (const OptionSpec& spec : specs) {
        // A letter of 0 marks a spec without a short form, so it must not match even a zero byte
        // in an argument.
        if (spec.letter != 0 && spec.letter == letter) {
            return &spec;
        }
    }
    return nullptr;
}

struct Parse {
    Parse(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& specs)
        : arguments(arguments), specs(specs) {}

    const std::vector<std::string>& arguments;
    const std::vector<OptionSpec>& specs;
    std::size_t index = 0;  // the argument being taken
    ParsedArguments parsed;

    // The argument after the one being taken, as an option's value; false
    // when there is none.
    bool takeNextArgument(std::string& value) {
        if (index + 1 >= arguments.size()) {
            return false;
        }
        // The value is taken as it stands, even when it begins with a dash or is "--".
        value = arguments[++index];
        return true;
    }

    // --name or --name=VALUE; false after an error.
    bool takeLong(const std::string& argument) {
        // The first '=' splits name from value: "--size=a=b" gives "size" and "a=b", and "--size="
        // gives an empty value without taking the next argument.
        const std::size_t equals = argument.find('=');
        const std::string name =
            argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionSpec* spec = longOption(specs, name);
        if (!spec) {
            parsed.error = "unrecognized option '" + argument + "'";
            return false;
        }
        GivenOption given{spec->name, std::string()};
        if (equals != std::string::npos) {
            if (!spec->takesValue) {
                parsed.error = "option '--" + name + "' doesn't allow an argument";
                return false;
            }
            given.value = argument.substr(equals + 1);
        } else if (spec->takesValue && !takeNextArgument(given.value)) {
            parsed.error = "option '--" + name + "' requires an argument";
            return false;
        }
        parsed.options.push_back(std::move(given));
        return true;
    }

    // -abc, -xVALUE or -x VALUE; false after an error.
    bool takeShort(const std::string& argument) {
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const char letter = argument[at];
            const OptionSpec* spec = shortOption(specs, letter);
            if (!spec) {
                parsed.error = std::string("invalid option -- '") + letter + "'";
                return false;
            }
            GivenOption given{spec->name, std::string()};
            if (spec->takesValue) {
                // The rest of the cluster is the value: if b takes one, "-ab5" gives a, then b
                // with "5", and "-b=5" keeps the '=' in the value.
                if (at + 1 < argument.size()) {
                    given.value = argument.substr(at + 1);
                } else if (!takeNextArgument(given.value)) {
                    parsed.error = std::string("option requires an argument -- '") + letter + "'";
                    return false;
                }
                parsed.options.push_back(std::move(given));
                return true;
            }
            parsed.options.push_back(std::move(given));
        }
        return true;
    }
};

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments,
                               const std::vector<OptionSpec>& specs) {
    Parse parse(arguments, specs);
    for (; parse.index < arguments.size(); ++parse.index) {
        const std::string& argument = arguments[parse.index];
        if (argument == "--") {
            // When "--" comes last the range is empty, as index + 1 then equals the size.
            parse.parsed.operands.insert(
                parse.parsed.operands.end(),
                arguments.begin() + static_cast<std::ptrdiff_t>(parse.index + 1), arguments.end());
            break;
        }
        // An empty argument and a lone "-" are operands, and options may still follow an operand.
        if (argument.size() < 2 || argument[0] != '-') {
            parse.parsed.operands.push_back(argument);
            continue;
        }
        const bool taken =
            argument[1] == '-' ? parse.takeLong(argument) : parse.takeShort(argument);
        if (!taken) {
            break;
        }
    }
    // The result is a member, so without the move it would be copied.
    return std::move(parse.parsed);
}

}  // namespace zavi
