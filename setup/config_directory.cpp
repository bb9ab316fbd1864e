#include "setup/config_directory.h"

#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

ConfigDirectory typedDirectory(Platform& platform, std::string_view typed) {
    return ConfigDirectory{std::string(typed), hostPath(platform, typed)};
}

ConfigDirectory generatorDirectory(std::string_view generatorPath) {
    const std::string directory = hostDirectoryPart(generatorPath);
    return ConfigDirectory{shownPath(directory), directory};
}

ConfigFilePath fileIn(const ConfigDirectory& directory, std::string_view name) {
    return ConfigFilePath{joinPath(directory.shown, name), joinHostPath(directory.host, name)};
}

namespace {

// As the system itself gives up after this many links in one path.
constexpr int kMostLinks = 40;

}  // namespace

std::optional<FollowedPath> followLinks(Platform& platform, std::string_view path) {
    FollowedPath followed{std::string(path), false};
    for (int links = 0;; ++links) {
        const std::optional<std::string> target = platform.readLink(followed.path);
        if (!target || links > kMostLinks) {
            return std::nullopt;
        }
        if (target->empty()) {
            break;
        }
        // A relative target is taken from the link's own directory. No ".."
        // is taken away by hand: the directory may itself be reached through
        // a link, and only the system knows where its ".." leads.
        followed.path = target->front() == '/'
                            ? *target
                            : joinHostPath(hostDirectoryPart(followed.path), *target);
        followed.throughLink = true;
    }
    if (const std::optional<std::string> directory =
            platform.canonicalPath(hostDirectoryPart(followed.path))) {
        followed.path = joinHostPath(*directory, hostNamePart(followed.path));
    }
    return followed;
}

std::optional<ConfigFiles> placeFiles(Platform& platform, const ConfigDirectory& directory) {
    ConfigFiles files;
    files.directory = directory;
    files.config = fileIn(directory, kConfigFileName);
    // Named as they are on disk from here on, so that every later call finds
    // them at once.
    if (!platform.pathExists(files.config.host)) {
        files.config.host =
            matchLetterCase(platform, files.config.host).value_or(files.config.host);
    }
    const std::optional<FollowedPath> followed = followLinks(platform, files.config.host);
    if (!followed) {
        return std::nullopt;
    }
    // The others lie beside ZAVI.CFG as it is named, or beside its target.
    std::string prefix = files.config.host.substr(
        0, files.config.host.size() - hostNamePart(files.config.host).size());
    files.directoryOnDisk = hostDirectoryPart(files.config.host);
    if (followed->throughLink) {
        files.directoryOnDisk = hostDirectoryPart(followed->path);
        files.directory = ConfigDirectory{shownPath(files.directoryOnDisk), files.directoryOnDisk};
        files.config = ConfigFilePath{shownPath(followed->path), followed->path};
        files.linked = true;
        prefix = joinHostPath(files.directoryOnDisk, "");
    }
    auto beside = [&](std::string_view name) {
        return ConfigFilePath{fileIn(files.directory, name).shown, prefix + std::string(name)};
    };
    files.temporary = beside(kTemporaryFileName);
    files.backup = beside(kBackupFileName);
    files.replacement = beside(kReplacementFileName);
    return files;
}

std::string joinPath(std::string_view directory, std::string_view name) {
    const bool slashes = directory.find('/') != std::string_view::npos &&
                         directory.find('\\') == std::string_view::npos;
    std::string path(directory);
    if (!directory.ends_with('/')) {
        path += slashes ? '/' : '\\';
    }
    path += name;
    return path;
}

}  // namespace zavi
