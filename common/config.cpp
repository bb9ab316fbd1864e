#include "common/config.h"

#include "common/text.h"

namespace zavi {

ColourSet defaultColours() {
    return ColourSet{{"1;33", "1;34", "1;37", "1;36", "1;36", "1;36", "1;33", "1;36", "1;36"}};
}

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 0x1A;

// One byte of the file, or nothing at its end (the 0x1A mark included).
bool readByte(LineReader& reader, char& byte) {
    if (reader.ended || !reader.file) {
        reader.ended = true;
        return false;
    }
    if (reader.file->read(&byte, 1) != 1 || byte == kEndOfFileMark) {
        reader.ended = true;
        return false;
    }
    return true;
}

}  // namespace

std::string nextLine(LineReader& reader) {
    std::string line;
    char byte = 0;
    while (readByte(reader, byte)) {
        if (byte == kCarriageReturn && !readByte(reader, byte)) {
            break;
        }
        if (byte == kLineFeed) {
            return line.empty() ? std::string(" ") : line;
        }
        if (line.size() < kConfigLineLimit) {
            line.push_back(byte);
        }
    }
    return line.empty() ? std::string(" ") : line;
}

void splitFlags(GeneratorConfig& config) {
    auto flag = [&](std::size_t position) {
        return position < config.flagsLine.size() ? config.flagsLine.substr(position, 1)
                                                  : std::string();
    };
    config.clearFlag = flag(0);
    config.pauseFlag = flag(1);
    config.lastFieldChoice = flag(2);
}

GeneratorConfig readFixedPart(LineReader& reader) {
    GeneratorConfig config;
    config.workDirectory = nextLine(reader);
    config.displayDirectory = nextLine(reader);
    config.nodeCountText = std::string(leftPart(nextLine(reader), kNodeCountTextLimit));
    config.flagsLine = std::string(leftPart(nextLine(reader), kFlagsLineLimit));
    for (int area = 1; area <= kColourAreaCount; ++area) {
        config.colours[area] = std::string(leftPart(nextLine(reader), kColourCodeLimit));
    }
    splitFlags(config);
    return config;
}

NodeTextPair readNodeTextPair(LineReader& reader) {
    NodeTextPair pair;
    pair.noCallerText = std::string(leftPart(nextLine(reader), kNoCallerTextLimit));
    pair.privateLevel = parseNumber(leftPart(nextLine(reader), kPrivateLevelLimit));
    return pair;
}

std::string siblingPath(std::string_view programPath, std::string_view extension) {
    std::size_t nameStart = programPath.find_last_of("\\/");
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    std::string_view name = programPath.substr(nameStart);
    if (name.size() >= 4 && name[name.size() - 4] == '.') {
        return std::string(programPath.substr(0, programPath.size() - 3)) + std::string(extension);
    }
    return std::string(programPath) + "." + std::string(extension);
}

}  // namespace zavi
