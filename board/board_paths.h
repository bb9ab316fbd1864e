// Where the board's files are, made once from ZAVI.CFG's fixed part: the one
// place that turns its directories into the paths of the files the steps of
// a run open, so that no step makes a path of its own.
//
// Each file is held in both forms: as ZAVI.CFG names it, a DOS path that the
// messages and the log quote, and as the system opens it (platform/
// host_path.h). A file is found there whatever the letter case of its name
// (platform/dos_files.h).
#pragma once

#include <string>
#include <string_view>

#include "common/config.h"
#include "platform/platform.h"

namespace zavi {

// The host's files in the work directory, by the names the host gives them.
inline constexpr std::string_view kStatusFileName = "SFWHOSON.DAT";
inline constexpr std::string_view kUserFileName = "SFUSERS.DAT";

struct BoardFile {
    // The directory of ZAVI.CFG as it stands, a backslash, the name: C:\WORK
    // and SFUSERS.DAT give C:\WORK\SFUSERS.DAT (directories are kept without
    // a trailing backslash, so nothing is added or taken away).
    std::string dos;
    std::string host;  // `dos` as a host path
};

struct BoardPaths {
    std::string workDirectory;     // as ZAVI.CFG names it, for the files named by node
    std::string displayDirectory;  // as ZAVI.CFG names it, for the bulletins
    BoardFile statusFile;          // SFWHOSON.DAT in the work directory
    BoardFile userFile;            // SFUSERS.DAT in the work directory
    BoardFile errorLog;            // ZAVI.ERR in the work directory
};

// The files of the board that `config` describes.
BoardPaths boardPaths(Platform& platform, const Configuration& config);

// The speed file of node `node` (as a text: the drop file's node, or a
// number) in the work directory: ZAVI<node>.DAT.
BoardFile speedFile(Platform& platform, const BoardPaths& paths, std::string_view node);

// The plain and the colour bulletin of node `node` in the display
// directory: SFNOD<node>.BBS and SFNOD<node>.CLR.
BoardFile plainBulletin(Platform& platform, const BoardPaths& paths, std::string_view node);
BoardFile colourBulletin(Platform& platform, const BoardPaths& paths, std::string_view node);

}  // namespace zavi
