/*
 * Builds the host's files for a test board as byte strings in memory and then writes each one to
 * disk whole. The layout entry point creates the directories first, then writes the configuration,
 * the drop file, the status and user records and the speed files, and hands back the
 * configuration's path. Block padding is a separate step that changes the board itself, so it has
 * to run before the layout and with the same root. Failures to create a directory or write a file,
 * and texts too long for their line, surface as std::runtime_error.
 */
#include "tools/board.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace zavi::testing {

namespace {

// Offsets count from zero within the record. Two counted texts of 1 + 30 bytes fill bytes 0 to 61;
// the numbers sit further on, and bytes nobody sets stay zero.
constexpr std::size_t kUserRecordSize = 315;
constexpr std::size_t kNameFieldSize = 30;
constexpr std::size_t kSecurityLevelOffset = 114;
constexpr std::size_t kCallCountOffset = 132;
constexpr int kDropFileLines = 24;

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps line ends and record bytes as built, where a text mode might translate
    // them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a write that fails only at that point is
    // still reported.
    out.close();
    if (!out) {
        throw std::runtime_error("board: could not write " + path.string());
    }
}

void makeDirectory(const std::filesystem::path& path) {
    std::error_code error;
    // A directory that already exists sets no error, so a board can be laid out over an earlier
    // one.
    std::filesystem::create_directories(path, error);
    if (error) {
        throw std::runtime_error("board: could not create directory " + path.string() + ": " +
                                 error.message());
    }
}

void putLittleEndian16(std::string& bytes, std::size_t offset, std::int16_t value) {
    // Going through the unsigned type keeps the bit pattern of negative values: -1 becomes FF FF,
    // and 412 (0x019C) becomes 9C 01.
    auto raw = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<char>(raw & 0xFF);
    bytes[offset + 1] = static_cast<char>(raw >> 8);
}

// A length byte and a 30-byte field; the field is padded with zero bytes.
void putCountedText(std::string& bytes, std::size_t offset, const std::string& text,
                    std::optional<int> length) {
    // The length byte is independent of what is copied: a 40-character text gives 40 here although
    // 30 characters are kept, and a given length can contradict the text on purpose.
    int lengthByte = length.value_or(static_cast<int>(std::min<std::size_t>(text.size(), 255)));
    bytes[offset] = static_cast<char>(static_cast<std::uint8_t>(lengthByte));
    std::size_t kept = std::min(text.size(), kNameFieldSize);
    // Only the kept characters are written; the padding is whatever the buffer held, so callers
    // pass one filled with zeros.
    std::copy_n(text.begin(), kept, bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

// The directory as the configuration names it: the given text, or the
// absolute path of the directory below the root.
std::string directoryText(const std::optional<std::string>& text,
                          const std::filesystem::path& directory) {
    // The directory is used as it stands, so the text is absolute only when the root is.
    std::string result = text.value_or(directory.string());
    if (result.size() > kConfigLineLimit) {
        throw std::runtime_error(
            "board: directory text \"" + result + "\" has " + std::to_string(result.size()) +
            " characters; a configuration line holds " + std::to_string(kConfigLineLimit));
    }
    return result;
}

// The fixed part as the configuration module writes it, with the board's line
// end, then the node pairs.
std::string configBytes(const Board& board, const std::string& workText,
                        const std::string& displayText) {
    if (board.flagsLine.size() > kFlagsLineLimit) {
        throw std::runtime_error("board: flags line \"" + board.flagsLine + "\" has more than " +
                                 std::to_string(kFlagsLineLimit) + " characters");
    }
    Configuration config;
    config.workDirectory = workText;
    config.displayDirectory = displayText;
    // The announced count follows the nodes, not nodePairsWritten: 3 nodes with 2 pairs written
    // still announce 3.
    config.nodeCountText =
        board.nodeCountText.empty() ? std::to_string(board.nodes.size()) : board.nodeCountText;
    splitFlags(config, board.flagsLine);
    config.colours = board.colours;

    std::string bytes;
    auto line = [&](const std::string& text) { bytes += text + board.configLineEnd; };
    for (const std::string& fixedLine : fixedPartLines(config)) {
        line(fixedLine);
    }
    std::size_t pairs = board.nodePairsWritten.value_or(board.nodes.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        // Pairs beyond the board's nodes come from a default node, so 3 nodes with 5 pairs end in
        // two default pairs.
        BoardNode node = i < board.nodes.size() ? board.nodes[i] : BoardNode{};
        line(node.noCallerText);
        line(node.privateLevel);
    }
    return bytes;
}

// The drop file: the four lines the generator uses, and in every other line a
// filler that names its line, so that a row showing "#4" tells which line was
// taken by mistake.
std::string dropFileBytes(const Board& board) {
    std::string bytes;
    int lines = board.dropLineCount.value_or(kDropFileLines);
    for (int number = 1; number <= lines; ++number) {
        switch (number) {
            case 5:
                bytes += board.dropSpeed;
                break;
            case 11:
                bytes += board.dropSecurityLevel;
                break;
            case 21:
                bytes += board.dropTrueFlag;
                break;
            case 24:
                bytes += board.dropNodeText;
                break;
            default:
                bytes += "#" + std::to_string(number);
                break;
        }
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

std::string userRecordBytes(const BoardUser& user) {
    std::string bytes(kUserRecordSize, '\0');
    putCountedText(bytes, 0, user.name, user.nameLength);
    // The city's length byte follows the name field directly, at offset 31.
    putCountedText(bytes, 1 + kNameFieldSize, user.city, user.cityLength);
    putLittleEndian16(bytes, kSecurityLevelOffset, user.securityLevel);
    putLittleEndian16(bytes, kCallCountOffset, user.callCount);
    return bytes;
}

std::string statusRecordBytes(const BoardNode& node) {
    // Bytes 0 and 1 take the user index and byte 2 the activity; the last three stay zero.
    std::string bytes(6, '\0');
    putLittleEndian16(bytes, 0, node.userIndex);
    bytes[2] = static_cast<char>(node.activityCode);
    return bytes;
}

void padPairsToBlocks(Board& board, const std::filesystem::path& root, std::size_t blockSize) {
    // This is a snapshot of the unpadded file; the offsets below refer to it and stay valid while
    // the board is being changed. It must hold a pair for every node.
    const std::string config =
        configBytes(board, directoryText(board.workDirectoryText, root / board.workDirectory),
                    directoryText(board.displayDirectoryText, root / board.displayDirectory));
    const std::string& lineEnd = board.configLineEnd;
    auto lineEndAfter = [&](std::size_t from) {
        return config.find(lineEnd, from) + lineEnd.size();
    };
    std::size_t at = 0;
    // The fixed part is 13 lines, so this leaves the offset of the first node pair.
    for (int line = 0; line < 13; ++line) {
        at = lineEndAfter(at);
    }
    // With blocks of 4096 bytes and a fixed part of 300, 3796 blanks move the first pair to offset
    // 4096.
    board.colours[kLastFieldColour] += std::string(blockSize - at, ' ');
    for (BoardNode& node : board.nodes) {
        // A pair is two lines, line ends included; padding it to a full block starts the next pair
        // on a boundary too.
        const std::size_t pairLength = lineEndAfter(lineEndAfter(at)) - at;
        node.privateLevel += std::string(blockSize - pairLength, ' ');
        at += pairLength;
    }
}

std::filesystem::path layOutBoard(const Board& board, const std::filesystem::path& root) {
    const std::filesystem::path host = root / board.hostDirectory;
    const std::filesystem::path work = root / board.workDirectory;
    const std::filesystem::path display = root / board.displayDirectory;
    const std::filesystem::path program = root / board.programDirectory;
    // Directories come first because opening a file for writing does not create its parents.
    for (const auto& directory : {host, work, display, program}) {
        makeDirectory(directory);
    }

    const std::filesystem::path configPath = program / "ZAVI.CFG";
    writeBytes(configPath, configBytes(board, directoryText(board.workDirectoryText, work),
                                       directoryText(board.displayDirectoryText, display)));
    writeBytes(host / "SFDOORS.DAT", dropFileBytes(board));

    std::string status;
    std::size_t records = board.statusRecordsWritten.value_or(board.nodes.size());
    for (std::size_t i = 0; i < records; ++i) {
        // Records beyond the nodes describe a default node, with user index -1 for no caller.
        status += statusRecordBytes(i < board.nodes.size() ? board.nodes[i] : BoardNode{});
    }
    writeBytes(work / "SFWHOSON.DAT", status);

    std::string users;
    for (const BoardUser& user : board.users) {
        users += userRecordBytes(user);
    }
    writeBytes(work / "SFUSERS.DAT", users);

    for (std::size_t i = 0; i < board.nodes.size(); ++i) {
        if (board.nodes[i].speedFile) {
            // File names count nodes from 1, so the first node's speed file is ZAVI1.DAT.
            writeBytes(work / ("ZAVI" + std::to_string(i + 1) + ".DAT"), *board.nodes[i].speedFile);
        }
    }
    return configPath;
}

}  // namespace zavi::testing
