#include "setup/config_directory.h"

#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/message_names.h"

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
    // Followed as the writes will follow it (platform.h): through links
    // that root, the running user or their directory's sole owner made.
    const std::optional<std::string> link = platform.readLink(files.config.host);
    if (!link) {
        return std::nullopt;
    }
    // The others lie beside ZAVI.CFG as it is named, or beside its target.
    std::string prefix = files.config.host.substr(
        0, files.config.host.size() - hostNamePart(files.config.host).size());
    files.directoryOnDisk = hostDirectoryPart(files.config.host);
    if (!link->empty()) {
        const std::optional<std::string> target = platform.writeTarget(files.config.host).path;
        if (!target) {
            return std::nullopt;
        }
        files.directoryOnDisk = hostDirectoryPart(*target);
        files.directory.host = files.directoryOnDisk;
        files.config.host = *target;
        files.linked = true;
        prefix = joinHostPath(files.directoryOnDisk, "");
    }
    auto beside = [&](std::string_view name) {
        return ConfigFilePath{std::string(), prefix + std::string(name)};
    };
    files.temporary = beside(kTemporaryFileName);
    files.backup = beside(kBackupFileName);
    files.replacement = beside(kReplacementFileName);
    // The messages name the files, and the directory they lie in, as the
    // system names them, whatever form the directory was typed in.
    files.directory.shown = quotedHostPath(platform, files.directoryOnDisk);
    for (ConfigFilePath* file :
         {&files.config, &files.temporary, &files.backup, &files.replacement}) {
        file->shown = quotedHostPath(platform, file->host);
    }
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
