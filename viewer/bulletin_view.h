// zavi-view's work: shows a bulletin (SFNOD<node>.BBS or .CLR) in a terminal
// the way a caller of the host sees it.
//
// The bulletin is code page 437 text with CR LF line ends; the colour one
// holds ANSI sequences too. For the terminal, code page 437 becomes UTF-8
// when the terminal takes UTF-8, and the host's control bytes get the
// meaning the host gives them: 0x0C clears the screen, 0x03 (which opens the
// header line) is not shown, 0x10 is a pause. Everything zavi-view writes
// to the terminal is listed here:
//   ESC [ ... m, A, B, C, D, H, f, J, K, s, u   passed through from the file
//   ESC [ H  ESC [ 2 J                          for 0x0C
//   ESC 7  ESC [ 0 m  prompt  ...  ESC 8  ESC [ 0 m  ESC [ K  ESC 8
//                                               around a pause that waits
//   ESC [ 0 m                                   at the end
// Other control sequences (modes, queries) and control strings (titles) are
// dropped whole, other control bytes and a lone ESC too, so a bulletin
// cannot reprogram the terminal. A 0x1A byte ends the text, as it ends a
// DOS text file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zavi {

inline constexpr std::string_view kPausePrompt = "-- press a key --";

struct ViewOptions {
    // Stop at the pause codes until a key is pressed, when a keyboard and a
    // screen are there (standard input and output are terminals).
    bool pauses = true;
};

// The bulletin's bytes as terminal output, cut at the pause codes: one piece
// before the first pause code, one after each. `utf8` converts code page 437
// characters to UTF-8; without it they stay single bytes.
std::vector<std::string> terminalPieces(std::string_view bulletin, bool utf8);

// Shows the bulletin at `path` (a path as the platform takes it). False,
// with nothing written, when it cannot be opened or read.
bool viewBulletin(Platform& platform, std::string_view path, const ViewOptions& options);

}  // namespace zavi
