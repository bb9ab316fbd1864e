#include "generator/config_file.h"

#include "generator/progress_screen.h"
#include "platform/dos_files.h"

namespace zavi {

Result<LoadedConfig> loadConfigAt(std::string_view path, Platform& platform,
                                  ProgressScreen* progress) {
    std::unique_ptr<InputFile> file = path.empty() ? nullptr : openForReading(platform, path);
    if (!file) {
        return Failure{kConfigNotOpened, std::string(path)};
    }
    LoadedConfig loaded{Configuration{}, ConfigFile{std::string(path),
                                                    lineReaderFor(std::move(file), kConfigLines)}};
    if (progress) {
        showStepMessage(*progress, "Reading ZAVI.CFG file.");
    }
    loaded.config = readFixedPart(loaded.file.reader);
    if (loaded.file.reader.failed) {
        return Failure{kConfigNotRead, std::string(path)};
    }
    return loaded;
}

Result<LoadedConfig> loadConfigBesideProgram(std::string_view programPath, Platform& platform,
                                             ProgressScreen& progress) {
    showStepMessage(progress, "Opening ZAVI.CFG file.");
    // Without its own path the program cannot tell where ZAVI.CFG lies; it
    // must not take a file of that name from wherever it happens to run
    // (an unknown path gives an empty one, which names no file).
    return loadConfigAt(siblingPath(programPath, "CFG"), platform, &progress);
}

Result<NodeTextPair> nextNodePair(ConfigFile& file) {
    NodeTextPair pair = readNodeTextPair(file.reader);
    if (file.reader.failed) {
        return Failure{kConfigNotRead, file.path};
    }
    return pair;
}

}  // namespace zavi
