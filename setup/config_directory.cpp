#include "setup/config_directory.h"

#include "platform/host_path.h"

namespace zavi {

ConfigDirectory typedDirectory(Platform& platform, std::string_view typed) {
    return ConfigDirectory{std::string(typed), hostPath(platform, typed)};
}

ConfigDirectory generatorDirectory(std::string_view generatorPath) {
    const std::string directory = directoryPart(generatorPath);
    return ConfigDirectory{shownPath(directory), directory};
}

ConfigFilePath fileIn(const ConfigDirectory& directory, std::string_view name) {
    return ConfigFilePath{joinPath(directory.shown, name), joinHostPath(directory.host, name)};
}

std::string joinPath(std::string_view directory, std::string_view name) {
    const bool slashes = directory.find('/') != std::string_view::npos &&
                         directory.find('\\') == std::string_view::npos;
    std::string path(directory);
    path += slashes ? '/' : '\\';
    path += name;
    return path;
}

std::string directoryPart(std::string_view path) {
    std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos) {
        return ".";
    }
    return std::string(path.substr(0, separator));
}

}  // namespace zavi
