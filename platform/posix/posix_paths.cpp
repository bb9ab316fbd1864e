// Host paths on a POSIX system (platform/host_path.h): DOS paths made into
// host paths, and the program search as execvp searches.
#include <unistd.h>

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/cp437.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The directory a drive letter stands for, without a trailing "/"; empty for
// the root.
std::string driveDirectory(Platform& platform, char letter) {
    std::string directory =
        platform.environment(std::string("ZAVI_DRIVE_") + upperCaseLetter(letter))
            .value_or(std::string());
    while (!directory.empty() && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

}  // namespace

std::string hostPath(Platform& platform, std::string_view dosPath) {
    if (dosPath.find('\0') != std::string_view::npos) {
        return std::string();
    }
    std::string path = cp437ToUtf8(dosPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        const std::string drive = driveDirectory(platform, path[0]);
        const std::string_view rest = std::string_view(path).substr(2);
        if (rest.empty()) {
            return drive.empty() ? std::string("/") : drive;
        }
        // "C:BBS" is taken as "C:\BBS": DOS would start from the drive's
        // current directory, which a door has no way to know.
        return drive + (rest.front() == '/' ? "" : "/") + std::string(rest);
    }
    return path;
}

std::string shownPath(std::string_view hostPath) {
    return utf8ToCp437(hostPath);
}

bool isFullHostPath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// As execvp searches: PATH alone, and where it is not set, the system's
// default path (confstr's _CS_PATH, /bin:/usr/bin on glibc).
ProgramSearchRule programSearchRule() {
    std::string unset(::confstr(_CS_PATH, nullptr, 0), '\0');
    if (unset.empty() || ::confstr(_CS_PATH, unset.data(), unset.size()) != unset.size()) {
        unset = "/bin:/usr/bin";
    } else {
        unset.pop_back();  // the terminating NUL
    }
    return ProgramSearchRule{':', false, unset};
}

std::string joinHostPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

std::string hostDirectoryPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string hostNamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace zavi
