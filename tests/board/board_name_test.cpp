// A board name given as UTF-8, in code page 437 and counted in characters.
#include "board/board_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

// The limit of 30 counts characters, not bytes: thirty two-byte letters pass and come out as
// thirty bytes of 0x94, while thirty-one are refused. One bad character, be it a control byte, DEL
// or broken UTF-8, refuses the whole name; it is not dropped or replaced.
TEST(BoardNameFromUtf8, TakesWhatTheHeaderHoldsAndRefusesTheRest) {
    struct Case {
        std::string utf8;
        std::optional<std::string> cp437;
    };
    const std::string thirtyOe = repeat("\xC3\xB6", 30);  // 60 bytes, 30 characters
    // The NUL case passes its length of 7, since a string made from the bare literal would end
    // after "Nul" and hold nothing to refuse.
    const std::vector<Case> cases = {
        {"The Lighthouse BBS", "The Lighthouse BBS"},
        {kHungarianUtf8, kHungarianCp437},
        {"\xE2\x95\x90\xCE\xA3 Box \xE2\x96\x88", "\xCD\xE4 Box \xDB"},  // ═Σ Box █
        {thirtyOe, std::string(30, '\x94')},
        {repeat("\xC3\xB6", 31), std::nullopt},
        {std::string(30, 'x'), std::string(30, 'x')},
        {std::string(31, 'x'), std::nullopt},
        {"Euro \xE2\x82\xAC BBS", std::nullopt},  // € is not in code page 437
        {"Bad \xC3 UTF-8", std::nullopt},
        {"Tab\tBBS", std::nullopt},
        {"Line\r\nBBS", std::nullopt},
        {"Escape \x1B[5m", std::nullopt},
        {std::string("Nul\0BBS", 7), std::nullopt},
        {"Del\x7F", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.utf8 + "\"");
        EXPECT_EQ(boardNameFromUtf8(c.utf8), c.cp437);
    }
}

}  // namespace
}  // namespace zavi::testing
