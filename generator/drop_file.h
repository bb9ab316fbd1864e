// The host's drop file SFDOORS.DAT, and the speed file of the run's own node.
//
// The drop file tells the generator its node and its caller: line 5 the speed,
// line 11 the security level, line 21 a flag ("TRUE" adds the suffix E to the
// recorded speed), line 24 the node. Each run records its caller's speed in the
// speed file of its own node (board/speed_file.h); every caller row reads the
// file of its node.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/progress.h"
#include "board/run_status.h"
#include "board/speed_file.h"
#include "common/line_reader.h"
#include "platform/platform.h"

namespace zavi {

inline constexpr std::size_t kNodeTextLimit = 4;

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
Status writeSpeedFile(const BoardPaths& paths, const DropInfo& drop, Platform& platform,
                      Progress& progress);

}  // namespace zavi
