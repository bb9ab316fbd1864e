/*
 * Turns the positional lines of the configuration into structures and back, and derives the paths
 * that lead to it. The readers tell values apart by order alone, so they must run in file order on
 * one LineReader: readFixedPart first, then one pair for each node. fixedPartLines mirrors the
 * order of readFixedPart, and a change to one must be made to the other.
 */
#include "common/config.h"

#include "common/text.h"
#include "platform/host_path.h"
#include "platform/program_search.h"

namespace zavi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A failed write stays failed: the close tells.
void writeLine(OutputFile& file, std::string_view text) {
    static_cast<void>(file.write(text));
    static_cast<void>(file.write(kLineEnd));
}

}  // namespace

ColourSet defaultColours() {
    return ColourSet{{"1;33", "1;34", "1;37", "1;36", "1;36", "1;36", "1;33", "1;36", "1;36"}};
}

void splitFlags(Configuration& config, std::string_view flagsLine) {
    // A flag past the end of a short line becomes an empty text: "YN" sets clear to Y, pause to N
    // and leaves the last field empty.
    auto flag = [&](std::size_t position) {
        return position < flagsLine.size() ? std::string(flagsLine.substr(position, 1))
                                           : std::string();
    };
    config.clearFlag = flag(0);
    config.pauseFlag = flag(1);
    config.lastFieldChoice = flag(2);
}

Configuration readFixedPart(LineReader& reader) {
    Configuration config;
    // The two directories are not cut here; their limit is that of the reader's policy, 49
    // characters in both configuration policies.
    config.workDirectory = readLine(reader).text;
    config.displayDirectory = readLine(reader).text;
    config.nodeCountText = std::string(leftPart(readLine(reader).text, kNodeCountTextLimit));
    splitFlags(config, leftPart(readLine(reader).text, kFlagsLineLimit));
    for (int area = 1; area <= kColourAreaCount; ++area) {
        config.colours[area] = std::string(leftPart(readLine(reader).text, kColourCodeLimit));
    }
    return config;
}

std::vector<std::string> fixedPartLines(const Configuration& config) {
    std::vector<std::string> lines{config.workDirectory, config.displayDirectory,
                                   config.nodeCountText, config.flagsLine()};
    lines.insert(lines.end(), config.colours.codes.begin(), config.colours.codes.end());
    return lines;
}

void writeFixedPart(OutputFile& file, const Configuration& config) {
    for (const std::string& line : fixedPartLines(config)) {
        writeLine(file, line);
    }
}

NodeTextLines readNodeTextLines(LineReader& reader) {
    NodeTextLines lines;
    lines.noCallerText = std::string(leftPart(readLine(reader).text, kNoCallerTextLimit));
    lines.privateLevel = std::string(leftPart(readLine(reader).text, kPrivateLevelLimit));
    return lines;
}

NodeTextPair readNodeTextPair(LineReader& reader) {
    NodeTextLines lines = readNodeTextLines(reader);
    return NodeTextPair{std::move(lines.noCallerText), parseNumber(lines.privateLevel)};
}

void writeNodeTextLines(OutputFile& file, const NodeTextLines& lines) {
    writeLine(file, lines.noCallerText);
    writeLine(file, lines.privateLevel);
}

std::string siblingPath(std::string_view programPath, std::string_view extension) {
    if (programPath.empty()) {
        return std::string();
    }
    const std::string name = hostNamePart(programPath);
    // The dot is looked for in the name alone: in /opt/a.b/z the fourth character from the end is
    // a dot of the directory, and cutting there would spoil the path. The size test keeps the
    // index from wrapping below zero for names under four characters.
    if (name.size() >= 4 && name[name.size() - 4] == '.') {
        return std::string(programPath.substr(0, programPath.size() - 3)) + std::string(extension);
    }
    return std::string(programPath) + "." + std::string(extension);
}

std::optional<std::string> findGenerator(Platform& platform) {
    return findProgram(platform, {"zavi", "ZAVI.EXE"});
}

}  // namespace zavi
