// What a web page of the board is made from, read from the host's files the
// way the generator reads them: ZAVI.CFG, the node status file SFWHOSON.DAT
// (with the generator's retries while the host holds it locked), the user
// file SFUSERS.DAT and the speed files ZAVI<node>.DAT, with the board's own
// steps (board/). The rows are the board's row records (board/node_row.h):
// what a row says is decided there, for the bulletins and the web alike. Nothing is written: no
// speed file, no bulletin, no error log; no drop file is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/node_row.h"
#include "build_config.h"
#include "common/config.h"
#include "common/status.h"
#include "platform/platform.h"

namespace zavi {

// How often, at the longest, the files are written again: --watch writes
// them at least this often, as does the cron line of zavi-web(1). A live page
// takes a document older than twice this for one whose updates have stopped.
inline constexpr int kRewriteSeconds = 60;

// Where a board is read from, and for whom.
struct WebSources {
    std::string configPath;  // ZAVI.CFG, a host path
    // The security level of whoever the rows are made for, tested against
    // each free node's private level as the caller's level is in a bulletin.
    std::int16_t viewerLevel = 0;
    std::string boardName = build::kBoardName;  // code page 437, within board_name.h's limit
};

struct WebBoard {
    std::string boardName;
    Configuration config;       // the fixed part of ZAVI.CFG
    std::vector<NodeRow> rows;  // node 1 to the node count, in order
    LocalTime madeAt;           // when the rows were read
    std::string workDirectory;  // host path of the work directory, as found on disk
    // Every line of ZAVI.CFG that the rows were made from was there, ended
    // by its line end. A file that ends before (a writer has not finished
    // it) gives rows all the same, as the generator reads such a file.
    bool configWhole = true;
};

// The JSON document's name of what the last column shows.
inline std::string_view lastFieldKind(bool securityLevel) {
    return securityLevel ? "securityLevel" : "calls";
}

// The number of rows with a caller.
int nodesInUse(const WebBoard& board);

// A text of a row as the web gives it, without the blanks that fill its
// column: a text of blanks alone is empty (an empty line of ZAVI.CFG and an
// empty speed file read as a single blank).
std::string_view webText(std::string_view text);

// Reads the board. Fails as the generator's steps do (board/run_status.h),
// each failure naming its file by its host path: kBoardNameUnusable,
// kConfigNotOpened, kConfigNotRead (for the lines of a node: the detail
// names it), kStatusFileNotOpened within the generator's attempts,
// kUserFileNotOpened.
Result<WebBoard> readWebBoard(Platform& platform, const WebSources& sources);

// The work directory, as named on disk, of the ZAVI.CFG at `configPath`;
// nothing when that cannot be read.
std::optional<std::string> webWorkDirectory(Platform& platform, const std::string& configPath);

// The time in ISO 8601 with its offset from universal time:
// "2026-12-22T13:05:09+01:00".
std::string isoTime(const LocalTime& time);

}  // namespace zavi
