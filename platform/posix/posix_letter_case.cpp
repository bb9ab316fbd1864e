// Files by DOS names on a POSIX system (platform/dos_files.h): the
// emulation of DOS letter case, a name found whatever the letter case of
// its parts by looking through the directories on the way.
#include <algorithm>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

struct PathParts {
    bool absolute = false;
    std::vector<std::string> names;  // without empty and "." parts
};

PathParts splitPath(std::string_view path) {
    PathParts parts;
    parts.absolute = !path.empty() && path.front() == '/';
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view name = path.substr(start, end - start);
        if (!name.empty() && name != ".") {
            parts.names.emplace_back(name);
        }
        start = end + 1;
    }
    return parts;
}

std::string joinParts(const PathParts& parts, std::size_t count) {
    std::string path = parts.absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        path = joinHostPath(path, parts.names[i]);
    }
    return path;
}

// The entry of `directory` that stands for `name`: the name itself when it is
// there, else the first (in byte order) that equals it ignoring letter case;
// nothing when neither is there or the directory cannot be listed.
std::optional<std::string> entryFor(Platform& platform, const std::string& directory,
                                    const std::string& name) {
    const std::optional<std::vector<std::string>> entries =
        platform.listDirectory(directory.empty() ? "." : directory);
    if (!entries) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    for (const std::string& entry : *entries) {
        if (entry == name) {
            return entry;
        }
        if (sameIgnoringCase(entry, name) && (!best || entry < *best)) {
            best = entry;
        }
    }
    return best;
}

// The path with its file name in upper case, as DOS wrote names; nothing when
// that is the path itself. Among the names that equal a name but for letter
// case, the upper-case one comes first in byte order, so where the lookup
// would find it, this finds it without looking through the directory.
std::optional<std::string> withUpperCaseName(std::string_view path) {
    const std::size_t nameStart = path.size() - hostNamePart(path).size();
    const std::string upper =
        std::string(path.substr(0, nameStart)) + upperCase(path.substr(nameStart));
    return upper != path ? std::optional<std::string>(upper) : std::nullopt;
}

}  // namespace

std::optional<std::string> matchLetterCase(Platform& platform, std::string_view path) {
    const PathParts parts = splitPath(path);
    const std::size_t count = parts.names.size();
    if (count == 0) {
        return std::nullopt;
    }
    // Most often the directory is there as written and only the file's own
    // name differs: then only that directory is looked through.
    std::size_t first = 0;
    if (count == 1 || platform.pathExists(joinParts(parts, count - 1))) {
        first = count - 1;
    }
    std::string resolved = joinParts(parts, first);
    bool changed = false;
    for (std::size_t i = first; i < count; ++i) {
        const std::string& name = parts.names[i];
        const std::string exact = joinHostPath(resolved, name);
        if (name == ".." || (i + 1 < count && platform.pathExists(exact))) {
            resolved = exact;
            continue;
        }
        const std::optional<std::string> entry = entryFor(platform, resolved, name);
        if (entry && *entry != name) {
            resolved = joinHostPath(resolved, *entry);
            changed = true;
        } else {
            resolved = exact;
        }
    }
    return changed ? std::optional<std::string>(resolved) : std::nullopt;
}

Opened<InputFile> openForReading(Platform& platform, std::string_view path, LockCheck lock) {
    Opened<InputFile> exact = platform.openRead(path, lock);
    if (exact) {
        return exact;
    }
    if (const std::optional<std::string> upper = withUpperCaseName(path)) {
        if (Opened<InputFile> file = platform.openRead(*upper, lock)) {
            return file;
        }
    }
    if (const std::optional<std::string> found = matchLetterCase(platform, path)) {
        return platform.openRead(*found, lock);
    }
    return exact;
}

namespace {

Opened<OutputFile> openForWriting(Platform& platform, std::string_view path, WriteMode mode) {
    if (Opened<OutputFile> file = platform.openWrite(path, mode, IfMissing::kFail)) {
        return file;
    }
    const std::optional<std::string> found = matchLetterCase(platform, path);
    return platform.openWrite(found ? std::string_view(*found) : path, mode, IfMissing::kCreate);
}

}  // namespace

Opened<OutputFile> createForWriting(Platform& platform, std::string_view path) {
    return openForWriting(platform, path, WriteMode::kTruncate);
}

Opened<OutputFile> openForAppending(Platform& platform, std::string_view path) {
    return openForWriting(platform, path, WriteMode::kAppend);
}

SystemStatus removeFile(Platform& platform, std::string_view path) {
    SystemStatus removed = platform.remove(path);
    if (removed) {
        return removed;
    }
    if (const std::optional<std::string> found = matchLetterCase(platform, path)) {
        return platform.remove(*found);
    }
    return removed;
}

SystemStatus renameFile(Platform& platform, std::string_view from, std::string_view to) {
    std::string target(to);
    if (!platform.pathExists(target)) {
        target = matchLetterCase(platform, to).value_or(target);
    }
    SystemStatus renamed = platform.rename(from, target);
    if (renamed) {
        return renamed;
    }
    if (const std::optional<std::string> source = matchLetterCase(platform, from)) {
        return platform.rename(*source, target);
    }
    return renamed;
}

bool isExecutable(Platform& platform, std::string_view path) {
    if (platform.isExecutableFile(path)) {
        return true;
    }
    const std::optional<std::string> found = matchLetterCase(platform, path);
    return found && platform.isExecutableFile(*found);
}

}  // namespace zavi
