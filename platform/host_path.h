// Where the two kinds of path the programs hold meet.
//
// Paths from the system (the program's own path, the current directory, PATH
// entries) are host paths already: bytes as the system gave them, used as
// they are. The paths that came from DOS (the directories of ZAVI.CFG, what
// the drop file names, what the operator types into zavicfg) are code page
// 437 texts with "\" or "/" between their parts and perhaps a drive letter;
// hostPath is the one place that turns them into host paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// The host path of a DOS path: code page 437 made UTF-8, "\" made "/", and a
// leading drive letter replaced by the directory that ZAVI_DRIVE_<letter>
// (ZAVI_DRIVE_C for C: or c:) names, or by the root of the file system when
// that variable is unset or empty. A relative path stays relative. A path
// with a NUL byte gives the empty path, which names no file.
std::string hostPath(Platform& platform, std::string_view dosPath);

// A host path as code page 437 text, for the messages the programs show and
// log: UTF-8 characters that code page 437 holds become that character, the
// others "?".
std::string shownPath(std::string_view hostPath);

// Whether a host path is full, from the root down rather than from the
// current directory: "/..." on POSIX; "\...", "/..." or a drive with its
// root ("C:\...") on DOS.
bool isFullHostPath(std::string_view path);

// How the system looks for a program along PATH.
struct ProgramSearchRule {
    char separator;  // between the directories of PATH: ":" on POSIX, ";" on DOS
    // DOS looks in the current directory before PATH; a POSIX system looks
    // there only where PATH names it (an empty entry, or ".").
    bool currentDirectoryFirst;
    // The PATH taken when it is not set: the system's default path on
    // POSIX; on DOS an empty one, which leaves the current directory alone.
    std::string unsetPath;
};
ProgramSearchRule programSearchRule();

// `name` inside the host directory `directory` ("" for the current one).
std::string joinHostPath(std::string_view directory, std::string_view name);

// The directory part of a host path, without its trailing "/": /opt/bbs/zavi
// gives /opt/bbs, /zavi gives /, a bare name gives ".". Only "/" separates: a
// "\" is part of a Linux name.
std::string hostDirectoryPart(std::string_view path);

// The last part of a host path, after its last "/"; the path itself when it
// has none.
std::string hostNamePart(std::string_view path);

// `name` in the directory of the host path `path`, the directory part written
// as `path` writes it: /opt/bbs/zavi and ZAVI.CFG give /opt/bbs/ZAVI.CFG, a
// bare name gives `name` alone.
inline std::string hostPathBeside(std::string_view path, std::string_view name) {
    std::string beside(path.substr(0, path.size() - hostNamePart(path).size()));
    beside += name;
    return beside;
}

}  // namespace zavi
