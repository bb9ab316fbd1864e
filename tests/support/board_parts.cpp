/*
 * Fills default-constructed nodes and users, so a field that no parameter names keeps its type's
 * default.
 */
#include "support/board_parts.h"

#include <utility>

namespace zavi::testing {

BoardNode callerNode(std::int16_t userIndex, std::uint8_t activityCode,
                     std::optional<std::string> speedFile) {
    BoardNode node;
    node.userIndex = userIndex;
    node.activityCode = activityCode;
    node.speedFile = std::move(speedFile);
    return node;
}

BoardNode emptyNode(std::string noCallerText, std::string privateLevel) {
    BoardNode node;
    node.noCallerText = std::move(noCallerText);
    node.privateLevel = std::move(privateLevel);
    return node;
}

BoardUser person(std::string name, std::string city, std::int16_t securityLevel,
                 std::int16_t callCount) {
    BoardUser user;
    user.name = std::move(name);
    user.city = std::move(city);
    user.securityLevel = securityLevel;
    user.callCount = callCount;
    return user;
}

Board twoNodeBoard() {
    Board board;
    board.users = {person("Ann Example", "Springfield")};
    // Index 0 points at the single user set above, so the two lists have to change together. The
    // speed file says 2400 and the drop file 9600, which lets a test tell which one was read.
    board.nodes = {callerNode(0, 'D', "2400 \r\n"), emptyNode("Free line")};
    board.dropSpeed = "9600";
    return board;
}

}  // namespace zavi::testing
