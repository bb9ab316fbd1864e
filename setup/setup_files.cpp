/*
 * Joins and splits paths of either style, reads text in limited lines, and ends the run by
 * exception after telling a file failure. Bytes go from nextByte through takeLineEnd, which may
 * look one byte ahead, into readTextLine. What was put back and whether the text has ended stay in
 * the TextReader, so each call goes on where the last one stopped.
 */
#include "setup/setup_files.h"

namespace zavi {

namespace {

constexpr int kEndOfFileMark = 0x1A;

// Puts a byte back in front of those still to be read.
void unread(TextReader& reader, int byte) {
    // The last byte put back is read first. For a CR and a B at the limit, takeLineEnd puts back
    // B, then readTextLine puts the CR before it, which restores their order.
    reader.pending.insert(0, 1, static_cast<char>(byte));
}

int nextByte(TextReader& reader) {
    if (!reader.pending.empty()) {
        // Through unsigned char, so that a byte 0xFF reads as 255 and not as -1, the end.
        int byte = static_cast<unsigned char>(reader.pending.front());
        reader.pending.erase(0, 1);
        return byte;
    }
    if (reader.ended || !reader.file) {
        reader.ended = true;
        return -1;
    }
    unsigned char byte = 0;
    if (reader.file->read(&byte, 1) != 1 || byte == kEndOfFileMark) {
        reader.ended = true;
        return -1;
    }
    return byte;
}

// Takes a line end (LF, or CR LF) when one comes next. A lone CR is no line
// end and stays unread.
bool takeLineEnd(TextReader& reader, int byte) {
    if (byte == '\n') {
        return true;
    }
    // The CR is not put back here: the caller still holds it and takes it as text, so "A\rB" stays
    // one line.
    if (byte == '\r') {
        int next = nextByte(reader);
        if (next == '\n') {
            return true;
        }
        if (next >= 0) {
            unread(reader, next);
        }
    }
    return false;
}

}  // namespace

std::string joinPath(std::string_view directory, std::string_view name) {
    // A directory with both separators or with neither, such as C:, gets the backslash.
    const bool slashes = directory.find('/') != std::string_view::npos &&
                         directory.find('\\') == std::string_view::npos;
    std::string path(directory);
    path += slashes ? '/' : '\\';
    path += name;
    return path;
}

std::string directoryPart(std::string_view path) {
    std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos) {
        return ".";
    }
    return std::string(path.substr(0, separator));
}

std::optional<std::string> readTextLine(TextReader& reader, std::size_t limit, LongLine rest) {
    std::string line;
    int byte = nextByte(reader);
    if (byte < 0) {
        return std::nullopt;
    }
    for (; byte >= 0; byte = nextByte(reader)) {
        // Tested before the limit: with a limit of 3, "abc\r\n" is one piece and no empty one
        // follows, while "abcd\n" gives "abc" and then "d" under kNextPiece.
        if (takeLineEnd(reader, byte)) {
            return line;
        }
        if (line.size() < limit) {
            line.push_back(static_cast<char>(byte));
            continue;
        }
        if (rest == LongLine::kNextPiece) {
            unread(reader, byte);
            return line;
        }
        // kSkip: the rest of an overlong line is read and dropped.
    }
    return line;
}

[[noreturn]] void failToOpen(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot open: \033[1;37m" + std::string(path) + "\033[0m\n");
    throw SetupFailure{1};
}

[[noreturn]] void failToCreate(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot open " + std::string(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToWrite(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot write " + std::string(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToRename(SetupConsole& console, std::string_view from, std::string_view to) {
    writeDialogue(console, "Cannot rename " + std::string(from) + " to " + std::string(to) + "\n");
    throw SetupFailure{255};
}

}  // namespace zavi
