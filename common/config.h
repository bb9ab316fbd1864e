// The configuration file ZAVI.CFG: its one definition, shared by the
// generator, which reads it at every run, and the setup program, which loads
// and writes it.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_reader.h"
#include "platform/platform.h"

namespace zavi {

// Longest line of the file, without its line end: the limit of the
// directories too.
inline constexpr std::size_t kConfigLineLimit = kConfigLines.limit;
inline constexpr std::size_t kNodeCountTextLimit = 3;
inline constexpr std::size_t kFlagsLineLimit = 3;
inline constexpr std::size_t kColourCodeLimit = 4;
inline constexpr std::size_t kNoCallerTextLimit = 40;
inline constexpr std::size_t kPrivateLevelLimit = 5;
inline constexpr int kColourAreaCount = 9;
// Lines 1 to 13: the directories, the node count, the flags and the colours.
inline constexpr int kFixedPartLines = 4 + kColourAreaCount;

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

// The fixed part of the file, lines 1 to 13, as both programs hold it. The
// flags are one-character texts, or empty where the flags line is shorter;
// they are tested exactly, so a lower-case y or s sets nothing.
struct Configuration {
    std::string workDirectory;     // at most 49 characters
    std::string displayDirectory;  // at most 49 characters
    std::string nodeCountText;     // at most 3
    std::string clearFlag;         // first character of the flags line
    std::string pauseFlag;         // second character
    std::string lastFieldChoice;   // third character
    ColourSet colours;             // each at most 4 characters (6 while marked in the setup)

    // Line 4 of the file: the three flags joined.
    std::string flagsLine() const { return clearFlag + pauseFlag + lastFieldChoice; }
    // The bulletins begin with the clear code.
    bool clearsDisplay() const { return clearFlag == "Y"; }
    // The bulletins end with the pause code.
    bool pausesAtEnd() const { return pauseFlag == "Y"; }
    // The last column shows the security level ("Sec"), not the number of calls.
    bool showsSecurityLevel() const { return lastFieldChoice == "S"; }
};

// Sets the three flags from a flags line (at most its first three characters).
void splitFlags(Configuration& config, std::string_view flagsLine);

// Reads lines 1 to 13. Values longer than their limits are cut to them. A
// read error shows in reader.failed.
Configuration readFixedPart(LineReader& reader);

// The 13 lines of the fixed part, without line ends, as the file holds them.
std::vector<std::string> fixedPartLines(const Configuration& config);

// Writes the 13 lines, each followed by CR LF. Failed writes show when the
// file is closed.
void writeFixedPart(OutputFile& file, const Configuration& config);

// One node's pair of lines as the file holds them.
struct NodeTextLines {
    std::string noCallerText;  // at most 40 characters are used
    std::string privateLevel;  // at most 5 characters, a number by the number rule
};

// One node's pair as the generator uses it.
struct NodeTextPair {
    std::string noCallerText;  // at most 40 characters
    std::int16_t privateLevel = 0;
};

// The next node's two lines, cut to 40 and 5 characters.
NodeTextLines readNodeTextLines(LineReader& reader);

// The next node's pair: its no-caller text and its private level by the
// number rule.
NodeTextPair readNodeTextPair(LineReader& reader);

// Writes a node's two lines, each followed by CR LF.
void writeNodeTextLines(OutputFile& file, const NodeTextLines& lines);

// `programPath` with its extension replaced by `extension` (three letters):
// C:\BBS\ZAVI.EXE gives C:\BBS\ZAVI.CFG. A name without a three-letter
// extension, as programs on Linux have, gets a dot and the extension appended:
// /opt/bbs/zavi gives /opt/bbs/zavi.CFG, which the letter-case lookup finds as
// ZAVI.CFG. An empty path (a program that does not know where it lies) gives
// an empty path.
std::string siblingPath(std::string_view programPath, std::string_view extension);

// The generator's full path, a host path, where the setup program looks for
// it to learn the configuration's directory: the program `zavi` or
// `ZAVI.EXE` (any letter case), in the current directory first, then along
// PATH (platform/program_search.h). Nothing when neither is found.
std::optional<std::string> findGenerator(Platform& platform);

}  // namespace zavi
