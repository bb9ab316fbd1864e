// The DOS forms of what the POSIX platform builds on top of its system:
// host paths (platform/host_path.h), files found whatever their letter case
// (platform/dos_files.h), the environment's texts (platform/locale_text.h) and standard error.
//
// On DOS a DOS path is the host path: drive letters and "\" as they are,
// and the system finds a file whatever the letter case of its name. So
// nothing here converts a path or looks through a directory; each call goes
// straight to the seam.
#include <io.h>
#include <unistd.h>


#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/locale_text.h"
#include "platform/message_names.h"
#include "platform/standard_error.h"
#include "platform/terminal_charset.h"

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

// ---- host_path.h ------------------------------------------------------------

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

char pathListSeparator() {
    return ';';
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

// ---- message_names.h ---------------------------------------------------------

namespace {

std::string upperCaseLetters(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

}  // namespace

// DOS names a file whatever the letter case: a path is quoted upper-cased,
// as the programs' texts have always shown it, and the manual is the
// archive's ZAVI.DOC.
std::string quotedDosPath(Platform&, std::string_view dosPath) {
    return upperCaseLetters(dosPath);
}

std::string quotedHostPath(Platform&, std::string_view hostPath) {
    return upperCaseLetters(hostPath);
}

std::string_view manualName() {
    return "ZAVI.DOC";
}

// ---- dos_files.h --------------------------------------------------------------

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

// ---- locale_text.h --------------------------------------------------------------

// Texts from the DOS environment are in the console's code page, 437.
std::string environmentCodeset() {
    return "CP437";
}

std::string localeCharset() {
    return "CP437";
}

std::optional<std::string> textToUtf8(std::string_view text, const std::string& charset) {
    if (charset == "CP437" || charset == "IBM437") {
        return cp437ToUtf8(text);
    }
    return std::nullopt;
}

std::optional<std::string> localeTextToUtf8(std::string_view text) {
    return cp437ToUtf8(text);
}

// ---- standard_error.h -----------------------------------------------------------

// A message as a DOS text: its control bytes shown as stand-ins, each line
// ending in CR LF.
void writeStandardError(const TerminalCharset&, std::string_view message) {
    std::string text;
    for (char c : visibleControls(message)) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    std::string_view bytes = text;
    while (!bytes.empty()) {
        const ssize_t written = ::_write(STDERR_FILENO, bytes.data(), bytes.size());
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace zavi
