// Files of the setup program: paths in the configuration directory, a text
// line reader for ZAVI.CFG and the copies, and the endings for files that
// cannot be opened, created or written.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "setup/console.h"

namespace zavi {

inline constexpr char kConfigFileName[] = "ZAVI.CFG";
inline constexpr char kTemporaryFileName[] = "ZAVI.TMP";
inline constexpr char kBackupFileName[] = "ZAVI.OLD";
// The new ZAVI.CFG is written under this name beside it and then renamed over
// it, so that a generator starting on another node reads the old file or the
// new one, never half of one.
inline constexpr char kReplacementFileName[] = "ZAVI.NEW";

// `directory`, a separator and `name`. The separator is "/" for a directory
// written with "/" (a Linux path), else "\"; the platform takes either.
std::string joinPath(std::string_view directory, std::string_view name);

// The directory part of a file's path, without its trailing separator:
// C:\BBS\ZAVI.EXE gives C:\BBS, C:\ZAVI.EXE gives C:, /opt/bbs/zavi gives
// /opt/bbs. A name without a directory gives ".".
std::string directoryPart(std::string_view path);

// Reads a text file line by line. LF ends a line and a CR right before it
// belongs to the line end; the byte 0x1A ends the file, as in a DOS text file.
struct TextReader {
    std::unique_ptr<InputFile> file;
    std::string pending;  // bytes read ahead and put back
    bool ended = false;
};

// What happens to the rest of a line longer than the limit.
enum class LongLine {
    kSkip,       // it is skipped: every call reads one whole line
    kNextPiece,  // it is the next piece, as a copy in pieces reads it
};

// The next line without its line end, of at most `limit` characters, or
// nothing once the file has ended. A last line without a line end counts as a
// line. With kNextPiece, a line of exactly `limit` characters is one piece,
// its line end included.
std::optional<std::string> readTextLine(TextReader& reader, std::size_t limit, LongLine rest);

// Thrown once a failure has been told on the console; the run ends with the
// exit code.
struct SetupFailure {
    int exitCode;
};

// "Cannot open: \033[1;37m%s\033[0m\n", exit code 1.
[[noreturn]] void failToOpen(SetupConsole& console, std::string_view path);
// "Cannot open %s\n", exit code 255.
[[noreturn]] void failToCreate(SetupConsole& console, std::string_view path);
// "Cannot write %s\n", exit code 255: writes to the file were lost.
[[noreturn]] void failToWrite(SetupConsole& console, std::string_view path);
// "Cannot rename %s to %s\n", exit code 255.
[[noreturn]] void failToRename(SetupConsole& console, std::string_view from, std::string_view to);

}  // namespace zavi
