// Nodes and users for a Board, written in one line each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/board.h"

namespace zavi::testing {

// A node with a caller: user record `userIndex`, doing `activityCode`, and
// `speedFile` the content of its ZAVI<n>.DAT, if it has one.
BoardNode callerNode(std::int16_t userIndex, std::uint8_t activityCode = 'L',
                     std::optional<std::string> speedFile = "9600 \r\n");

// A node without a caller, showing `noCallerText`, open from `privateLevel` up.
BoardNode emptyNode(std::string noCallerText = "Waiting for a call",
                    std::string privateLevel = "0");

// A user record with the lengths of its name and city as they stand.
BoardUser person(std::string name, std::string city, std::int16_t securityLevel = 10,
                 std::int16_t callCount = 1);

// A board name beyond ASCII: "Zöld Sárkány BBS", 16 characters, 19 bytes of
// UTF-8, and the same in code page 437.
inline const std::string kHungarianUtf8 = "Z\xC3\xB6ld S\xC3\xA1rk\xC3\xA1ny BBS";
inline const std::string kHungarianCp437 = "Z\x94ld S\xA0rk\xA0ny BBS";

// The board most tests of a whole run start from: two nodes, Ann Example of
// Springfield in a door on node 1 (her speed file "2400 "), node 2 free
// ("Free line"), the drop file of node 1 with the speed 9600.
Board twoNodeBoard();

}  // namespace zavi::testing
