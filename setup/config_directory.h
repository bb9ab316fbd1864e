// The configuration directory of the setup program and the files in it.
//
// The directory comes either from the system (the directory of the generator
// found on PATH: a host path, used as the system gave it) or from the
// operator (a typed DOS-style text, turned into a host path by
// platform/host_path.h). Either way the dialogue shows one form and hands the
// other to the file calls, so both are kept.
//
// A ZAVI.CFG that is a symbolic link stays one: the file replaced is the
// link's target, and ZAVI.TMP, ZAVI.OLD and ZAVI.NEW lie beside the target,
// so that nothing is written in the link's directory (which may be a
// directory of installed programs, such as /usr/lib/zavi).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

inline constexpr char kConfigFileName[] = "ZAVI.CFG";
inline constexpr char kTemporaryFileName[] = "ZAVI.TMP";
inline constexpr char kBackupFileName[] = "ZAVI.OLD";
// The new ZAVI.CFG is written under this name beside it and then renamed over
// it, so that a generator starting on another node reads the old file or the
// new one, never half of one.
inline constexpr char kReplacementFileName[] = "ZAVI.NEW";

// Longest configuration directory the operator may type. The file names of
// the configuration directory have no budget to share with on Linux, so this
// only bounds the input.
inline constexpr std::size_t kConfigDirectoryLimit = 255;

struct ConfigDirectory {
    std::string shown;  // as the dialogue shows it, code page 437, without a trailing separator
    std::string host;   // as the system takes it
};

// A file of the configuration directory, in both forms.
struct ConfigFilePath {
    std::string shown;
    std::string host;
};

// Where the files of a configuration directory are read and written; each
// shown as the messages quote a file (platform/message_names.h).
struct ConfigFiles {
    // The directory they lie in: the configuration directory, or the
    // directory of ZAVI.CFG's target when ZAVI.CFG is a symbolic link.
    ConfigDirectory directory;
    std::string directoryOnDisk;  // `directory` as a host path that names it as it exists
    ConfigFilePath config;        // ZAVI.CFG, or the file its links lead to
    ConfigFilePath temporary;     // ZAVI.TMP
    ConfigFilePath backup;        // ZAVI.OLD
    ConfigFilePath replacement;   // ZAVI.NEW
    bool linked = false;          // ZAVI.CFG is a symbolic link
};

// A path after symbolic links.
struct FollowedPath {
    std::string path;
    bool throughLink = false;  // the path itself was a symbolic link
};

// Where `path` leads: when it is a symbolic link, its target, followed on
// through further links; then its directory made absolute and free of links,
// "." and ".." wherever that directory exists. The last part need not exist
// (a link may lead to a file yet to be made). Nothing when a link cannot be
// read or the links go round in a circle.
std::optional<FollowedPath> followLinks(Platform& platform, std::string_view path);

// The files of `directory`: ZAVI.CFG and the directory found whatever their
// letter case, and ZAVI.CFG followed through its links as the writes follow
// them (Platform::writeTarget). Nothing when its links cannot be followed.
std::optional<ConfigFiles> placeFiles(Platform& platform, const ConfigDirectory& directory);

// The directory the operator typed (already upper-cased).
ConfigDirectory typedDirectory(Platform& platform, std::string_view typed);

// The directory of the generator found at the host path `generatorPath`.
ConfigDirectory generatorDirectory(std::string_view generatorPath);

// The file `name` of `directory`.
ConfigFilePath fileIn(const ConfigDirectory& directory, std::string_view name);

// `directory`, a separator and `name`. The separator is "/" for a directory
// written with "/" (a Linux path), else "\"; a directory that ends in "/"
// (the root) gets none.
std::string joinPath(std::string_view directory, std::string_view name);

}  // namespace zavi
