#include "board/config_file.h"

#include "platform/dos_files.h"

namespace zavi {

namespace {

// The failure of a read of ZAVI.CFG, with the system's reason.
Failure notRead(const ConfigFile& file) {
    return Failure{kConfigNotRead, file.path, file.reader.source.readError};
}

}  // namespace

Result<LoadedConfig> loadConfigAt(std::string_view path, Platform& platform, Progress& progress) {
    if (path.empty()) {
        return Failure{kConfigNotOpened, std::string()};
    }
    Opened<InputFile> file = openForReading(platform, path);
    if (!file) {
        return Failure{kConfigNotOpened, std::string(path), file.error()};
    }
    LoadedConfig loaded{Configuration{}, ConfigFile{std::string(path),
                                                    lineReaderFor(std::move(file), kConfigLines)}};
    progress.stepMessage("Reading ZAVI.CFG file.");
    loaded.config = readFixedPart(loaded.file.reader);
    if (loaded.file.reader.failed) {
        return notRead(loaded.file);
    }
    return loaded;
}

Result<LoadedConfig> loadConfigBesideProgram(std::string_view programPath, Platform& platform,
                                             Progress& progress) {
    progress.stepMessage("Opening ZAVI.CFG file.");
    // Without its own path the program cannot tell where ZAVI.CFG lies; it
    // must not take a file of that name from wherever it happens to run
    // (an unknown path gives an empty one, which names no file).
    return loadConfigAt(siblingPath(programPath, "CFG"), platform, progress);
}

Result<NodeTextPair> nextNodePair(ConfigFile& file) {
    NodeTextPair pair = readNodeTextPair(file.reader);
    if (file.reader.failed) {
        return notRead(file);
    }
    return pair;
}

}  // namespace zavi
