// Files by DOS names on DOS (platform/dos_files.h): DOS finds a file
// whatever the letter case of its name, so nothing looks through a
// directory; each call goes straight to the seam.
#include "platform/dos_files.h"

namespace zavi {

std::optional<std::string> matchLetterCase(Platform&, std::string_view) {
    return std::nullopt;
}

Opened<InputFile> openForReading(Platform& platform, std::string_view path, LockCheck lock) {
    return platform.openRead(path, lock);
}

Opened<OutputFile> createForWriting(Platform& platform, std::string_view path) {
    return platform.openWrite(path, WriteMode::kTruncate, IfMissing::kCreate);
}

Opened<OutputFile> openForAppending(Platform& platform, std::string_view path) {
    return platform.openWrite(path, WriteMode::kAppend, IfMissing::kCreate);
}

SystemStatus removeFile(Platform& platform, std::string_view path) {
    return platform.remove(path);
}

SystemStatus renameFile(Platform& platform, std::string_view from, std::string_view to) {
    return platform.rename(from, to);
}

bool isExecutable(Platform& platform, std::string_view path) {
    return platform.isExecutableFile(path);
}

}  // namespace zavi
