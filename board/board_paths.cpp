/*
 * Joins a configured directory and a file name into a DOS path and derives the host path from it,
 * once for the fixed files; the per-node functions build theirs on each call from the directories
 * kept in BoardPaths.
 */
#include "board/board_paths.h"

#include "board/speed_file.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

BoardFile fileIn(Platform& platform, std::string_view directory, std::string_view name) {
    BoardFile file;
    file.dos = std::string(directory) + '\\' + std::string(name);
    // Must follow the line above, as the host form is made from the finished DOS path.
    file.host = hostPath(platform, file.dos);
    return file;
}

}  // namespace

BoardPaths boardPaths(Platform& platform, const Configuration& config) {
    BoardPaths paths;
    paths.workDirectory = config.workDirectory;
    paths.displayDirectory = config.displayDirectory;
    paths.statusFile = fileIn(platform, config.workDirectory, kStatusFileName);
    paths.userFile = fileIn(platform, config.workDirectory, kUserFileName);
    paths.errorLog = fileIn(platform, config.workDirectory, "ZAVI.ERR");
    return paths;
}

BoardFile speedFile(Platform& platform, const BoardPaths& paths, std::string_view node) {
    return fileIn(platform, paths.workDirectory, speedFileName(node));
}

BoardFile plainBulletin(Platform& platform, const BoardPaths& paths, std::string_view node) {
    // The node goes in unpadded: "3" gives SFNOD3.BBS, an empty node SFNOD.BBS. The joined
    // temporary lives until fileIn has copied it.
    return fileIn(platform, paths.displayDirectory, "SFNOD" + std::string(node) + ".BBS");
}

BoardFile colourBulletin(Platform& platform, const BoardPaths& paths, std::string_view node) {
    return fileIn(platform, paths.displayDirectory, "SFNOD" + std::string(node) + ".CLR");
}

}  // namespace zavi
