// Host paths on DOS (platform/host_path.h). A DOS path is the host path:
// drive letters and "\" as they are, and the system finds a file whatever
// the letter case of its name, so nothing here converts a path. The program
// search is COMMAND.COM's.
#include "platform/host_path.h"

namespace zavi {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Where the last part of a DOS path begins: after its last separator, or
// after its drive ("C:NAME").
std::size_t nameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) {
        return separator + 1;
    }
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::string hostPath(Platform&, std::string_view dosPath) {
    if (dosPath.find('\0') != std::string_view::npos) {
        return std::string();
    }
    return std::string(dosPath);
}

std::string shownPath(std::string_view hostPath) {
    return std::string(hostPath);
}

bool isFullHostPath(std::string_view path) {
    return (!path.empty() && isSeparator(path.front())) ||
           (path.size() >= 3 && path[1] == ':' && isSeparator(path[2]));
}

// COMMAND.COM's search: the current directory, then PATH; an unset PATH
// leaves the current directory alone.
ProgramSearchRule programSearchRule() {
    return ProgramSearchRule{';', true, std::string()};
}

std::string joinHostPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && !isSeparator(path.back()) && path.back() != ':') {
        path += '\\';
    }
    path += name;
    return path;
}

// C:\BBS\ZAVI.EXE gives C:\BBS, C:\ZAVI.EXE gives C:\, C:ZAVI.EXE gives C:
// (the current directory of drive C), a bare name gives ".".
std::string hostDirectoryPart(std::string_view path) {
    const std::size_t start = nameStart(path);
    if (start == 0) {
        return ".";
    }
    std::string_view directory = path.substr(0, start);
    const bool root = directory.size() == 1 || (directory.size() == 3 && directory[1] == ':');
    if (isSeparator(directory.back()) && !root) {
        directory.remove_suffix(1);
    }
    return std::string(directory);
}

std::string hostNamePart(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

}  // namespace zavi
