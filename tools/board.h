// A small bulletin board laid out on disk for tests, the demo and the
// benchmark: the host's directory with SFDOORS.DAT, the work directory with
// SFWHOSON.DAT, SFUSERS.DAT and speed files, the display directory, and a
// ZAVI.CFG beside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/config.h"

namespace zavi::testing {

struct BoardUser {
    std::string name;  // written into the 30-byte field, cut to 30
    std::string city;
    std::optional<int> nameLength;  // the length byte; defaults to the name's length
    std::optional<int> cityLength;
    std::int16_t securityLevel = 10;
    std::int16_t callCount = 1;
};

struct BoardNode {
    std::int16_t userIndex = -1;  // negative: no caller
    std::uint8_t activityCode = 'L';
    std::string noCallerText = "Waiting for a call";
    std::string privateLevel = "0";
    std::optional<std::string> speedFile;  // content of ZAVI<n>.DAT, when it exists
};

struct Board {
    // Directories below the board's root; the configuration names them by
    // absolute path unless workDirectoryText / displayDirectoryText say otherwise.
    // An empty hostDirectory is the root itself (the double's current directory).
    std::string hostDirectory = "host";
    std::string workDirectory = "work";
    std::string displayDirectory = "display";
    std::string programDirectory = "bin";
    std::optional<std::string> workDirectoryText;
    std::optional<std::string> displayDirectoryText;

    std::string nodeCountText;      // empty: the number of nodes below
    std::string flagsLine = "YNS";  // at most 3 characters
    ColourSet colours = defaultColours();
    std::vector<BoardNode> nodes;
    std::optional<std::size_t> nodePairsWritten;  // fewer pairs than nodes
    std::string configLineEnd = "\r\n";

    std::vector<BoardUser> users;
    std::optional<std::size_t> statusRecordsWritten;  // fewer status records than nodes

    // The drop file.
    std::string dropSpeed = "9600";
    std::string dropSecurityLevel = "10";
    std::string dropTrueFlag = "FALSE";
    std::string dropNodeText = "1";
    std::optional<int> dropLineCount;  // fewer than 24 lines
};

// Writes the board below `root`. The configuration file is written as
// <root>/<programDirectory>/ZAVI.CFG; returns its path. Throws
// std::runtime_error when a file cannot be written, a directory text does
// not fit a configuration line (49 characters) or the flags line is longer
// than 3.
std::filesystem::path layOutBoard(const Board& board, const std::filesystem::path& root);

// Blanks behind the last colour code and behind every node's private level,
// which the generator's reader skips as the rest of an overlong line, so that
// each node's pair of ZAVI.CFG starts a block of `blockSize` bytes of its own
// and is read from the file while that node's row is written. `root` is the
// one the board will be laid out below (the directory texts name it). Each
// pair, and the fixed part, must be shorter than a block.
void padPairsToBlocks(Board& board, const std::filesystem::path& root, std::size_t blockSize);

// The 315-byte record of a user, as the host writes it.
std::string userRecordBytes(const BoardUser& user);
// The 6-byte status record of a node.
std::string statusRecordBytes(const BoardNode& node);

}  // namespace zavi::testing
