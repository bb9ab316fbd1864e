// The configuration file ZAVI.CFG: its one definition, shared by the
// generator, which reads it at every run, and the setup program, which writes it.
//
// The file is code page 437 text, one value per line, meaning given by the
// line's position alone:
//   1 work directory          5..13 the nine colour codes (ColourSet order)
//   2 display directory       12+2k no-caller text of node k
//   3 node count              13+2k private security level of node k
//   4 flags: clear, pause, last field ("S" = security level)
// Every line ends with CR LF when the setup program writes it; the reader also
// takes LF alone. No line holds more than 49 characters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// Longest line of the file, without its line end.
inline constexpr std::size_t kConfigLineLimit = 49;
inline constexpr std::size_t kNodeCountTextLimit = 3;
inline constexpr std::size_t kFlagsLineLimit = 3;
inline constexpr std::size_t kColourCodeLimit = 4;
inline constexpr std::size_t kNoCallerTextLimit = 40;
inline constexpr std::size_t kPrivateLevelLimit = 5;
inline constexpr int kColourAreaCount = 9;

// The colour areas of the colour bulletin, numbered as in the file.
enum ColourArea : int {
    kTitleColour = 1,
    kRulesColour = 2,
    kColumnTitlesColour = 3,
    kNameColour = 4,
    kFromColour = 5,
    kActivityColour = 6,
    kNodeColour = 7,
    kSpeedColour = 8,
    kLastFieldColour = 9,
};

// Nine colour codes: the parameter texts of ANSI SGR sequences, such as "1;33".
struct ColourSet {
    std::array<std::string, kColourAreaCount> codes;

    // The code of colour area `area` (1 to 9).
    const std::string& operator[](int area) const {
        return codes.at(static_cast<std::size_t>(area - 1));
    }
    std::string& operator[](int area) { return codes.at(static_cast<std::size_t>(area - 1)); }
};

// The colours a new configuration starts with.
ColourSet defaultColours();

// The fixed part of the file, lines 1 to 13, as the generator holds it.
struct GeneratorConfig {
    std::string workDirectory;     // at most 49 characters
    std::string displayDirectory;  // at most 49 characters
    std::string nodeCountText;     // at most 3
    std::string flagsLine;         // at most 3
    std::string clearFlag;         // first character of flagsLine, or empty
    std::string pauseFlag;         // second character, or empty
    std::string lastFieldChoice;   // third character, or empty
    ColourSet colours;             // each at most 4 characters
};

// One node's pair of lines.
struct NodeTextPair {
    std::string noCallerText;  // at most 40 characters
    std::int16_t privateLevel = 0;
};

// Reads a configuration-style text file line by line.
//
// CR bytes are dropped (the byte after a CR is taken without testing it for
// another CR), LF ends a line, the byte 0x1A ends the file. An empty line, and
// every request once the file has ended, yields a single space. A last line
// without a line end counts as a line. A line longer than 49 characters yields
// its first 49; the rest of it is skipped, never stored.
struct LineReader {
    std::unique_ptr<InputFile> file;
    bool ended = false;
};

// The next line, without its line end (see LineReader).
std::string nextLine(LineReader& reader);

// Reads lines 1 to 13 into a GeneratorConfig. Values longer than their limits
// are cut to them.
GeneratorConfig readFixedPart(LineReader& reader);

// Splits a flags line into its three one-character flags.
void splitFlags(GeneratorConfig& config);

// The next node's pair: its no-caller text (first 40 characters) and its
// private level by the number rule.
NodeTextPair readNodeTextPair(LineReader& reader);

// `programPath` with its extension replaced by `extension` (three letters):
// C:\BBS\ZAVI.EXE gives C:\BBS\ZAVI.CFG. A name without a three-letter
// extension, as programs on Linux have, gets a dot and the extension appended:
// /opt/bbs/zavi gives /opt/bbs/zavi.CFG, which the case-insensitive lookup
// finds as ZAVI.CFG.
std::string siblingPath(std::string_view programPath, std::string_view extension);

}  // namespace zavi
