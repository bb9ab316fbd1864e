// The host's drop file SFDOORS.DAT and the per-node connection-speed files
// ZAVI<node>.DAT in the work directory.
//
// The drop file tells the generator its node and its caller: line 5 the speed,
// line 11 the security level, line 21 a flag ("TRUE" adds the suffix E to the
// recorded speed), line 24 the node. Each run records its caller's speed in the
// speed file of its own node; every caller row reads the file of its node.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/line_reader.h"
#include "generator/progress.h"
#include "generator/run_status.h"
#include "platform/platform.h"

namespace zavi {

inline constexpr std::size_t kNodeTextLimit = 4;
inline constexpr std::size_t kSpeedTextLimit = 7;
// A speed file holds "Local" for a caller at the console (drop-file speed
// "0"), and after the speed the suffix: 'E' for an error-correcting
// connection, a blank otherwise.
inline constexpr std::string_view kLocalSpeedText = "Local";
inline constexpr char kErrorCorrectionSuffix = 'E';

struct DropInfo {
    std::string nodeText;                  // line 24 as the host wrote it, at most 4 characters
    std::string speedText;                 // line 5, at most 7 characters; "0" is a local caller
    std::int16_t callerSecurityLevel = 0;  // line 11 by the number rule
    char speedSuffix = ' ';                // 'E' when line 21 is exactly "TRUE"
};

// Reads SFDOORS.DAT from the current directory. Fails with kDropFileNotOpened
// when the file cannot be opened; otherwise as readDropInfo.
Result<DropInfo> readDropFile(Platform& platform, Progress& progress);

// The drop file's first 24 lines, read by kDropFileLines (a line is taken up
// to 254 characters, the rest of a longer one is skipped). The speed is cut
// to 7 characters, the security level line to 5 before the number rule, the
// node text to 4. Fails with kDropFileNotRead when a read fails, and with
// kNodeTextUnusable when the file has no line 24 or its node text holds what
// would lead a file name out of its directory or reach a terminal: "/", "\",
// a byte below 0x20 or 0x7F. Any other text, an empty one included, names
// the files as it stands.
Result<DropInfo> readDropInfo(LineReader& lines);

// Writes the caller's speed into ZAVI<nodeText>.DAT in the work directory.
// Fails with kSpeedFileNotCreated when it cannot be created or written.
Status writeSpeedFile(std::string_view workDirectory, const DropInfo& drop, Platform& platform,
                      Progress& progress);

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
std::string readSpeedText(std::string_view workDirectory, int nodeNumber, Platform& platform,
                          Progress& progress);

}  // namespace zavi
