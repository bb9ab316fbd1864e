// The connection-speed files ZAVI<node>.DAT in the work directory, one for
// each node: every run of the generator records its caller's speed in the
// file of its own node (generator/drop_file.h), and every caller row reads
// the file of its node.
//
// A speed file holds one line: the speed as the drop file gave it (at most 7
// characters), or "Local" for a caller at the console (drop-file speed "0"),
// and after it the suffix: 'E' for an error-correcting connection, a blank
// otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/board_paths.h"
#include "board/progress.h"
#include "platform/platform.h"

namespace zavi {

inline constexpr std::size_t kSpeedTextLimit = 7;
inline constexpr std::string_view kLocalSpeedText = "Local";
inline constexpr char kErrorCorrectionSuffix = 'E';

// The speed file of the node `node`, a text as it stands: ZAVI<node>.DAT.
std::string speedFileName(std::string_view node);

// Whether `upperName`, a file name in upper case, is that of the speed file
// of a node number: ZAVI, digits, .DAT.
bool isSpeedFileName(std::string_view upperName);

// The line, with its line end, that a speed file holds for a caller of the
// drop file's speed `speedText` and the suffix `suffix`.
std::string speedFileLine(std::string_view speedText, char suffix);

// What a speed text as a speed file holds it says.
struct ConnectionSpeed {
    // The digits that open the text, for a text of digits and at most the
    // suffix after them; nothing for a local caller or any other text.
    std::optional<std::int32_t> bitsPerSecond;
    bool errorCorrection = false;  // the suffix E after the digits or "Local"
    bool local = false;            // "Local", with or without its suffix
};
ConnectionSpeed connectionSpeed(std::string_view speedText);

// The speed text recorded for node `nodeNumber`: the first line of its speed
// file, at most 7 characters (a single blank for an empty line or file), or an
// empty text (with two lines on standard output) when the file cannot be
// opened or read.
std::string readSpeedText(const BoardPaths& paths, int nodeNumber, Platform& platform,
                          Progress& progress);

}  // namespace zavi
