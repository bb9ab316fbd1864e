// zavi-view's work: shows a bulletin (SFNOD<node>.BBS or .CLR) in a terminal
// the way a caller of the host sees it.
//
// The bulletin is code page 437 text with CR LF line ends; the colour one
// holds ANSI sequences too. For the terminal, code page 437 becomes the
// terminal's character set (platform/terminal_charset.h: UTF-8, the
// locale's with stand-ins, or on request code page 437 itself), and the
// host's control bytes get the meaning the host gives them: 0x0C clears the
// screen, 0x03 (which opens the header line) is not shown, 0x10 is a pause.
// Everything zavi-view writes to the terminal is listed here:
//   ESC [ ... m, A, B, C, D, H, f, J, K, s, u   passed through from the file
//   ESC [ H  ESC [ 2 J                          for 0x0C
//   CR, LF, TAB, BS, BEL                        passed through from the file
//   ESC 7  ESC [ 0 m  prompt  ...  ESC 8  ESC [ 0 m  ESC [ K  ESC 8
//                                               around a pause that waits
//   ESC [ 0 m                                   at the end
// Other control sequences (modes, queries) and control strings (titles) are
// dropped whole, other control bytes and a lone ESC too, so a bulletin
// cannot reprogram the terminal; no byte 0x80 to 0x9F goes out but as a
// letter of code page 437 itself. A 0x1A byte ends the text, as it ends a
// DOS text file. The file is read and shown piece by piece, in a constant
// amount of memory whatever its size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/platform.h"
#include "platform/terminal_charset.h"

namespace zavi {

inline constexpr std::string_view kPausePrompt = "-- press a key --";

struct ViewOptions {
    // Stop at the pause codes until a key is pressed, when a keyboard and a
    // screen are there (standard input and output are terminals).
    bool pauses = true;
    // The terminal's character set; nothing for the one the platform tells
    // (the locale's).
    std::optional<TerminalCharset> charset;
};

// Turns a bulletin's bytes into terminal output as they are read, in pieces
// of any size: an ANSI sequence or a control string that the end of a piece
// cuts is carried on into the next. It keeps no more than one sequence's
// bytes, so a bulletin of any size is shown in a constant amount of memory.
class BulletinStream {
  public:
    explicit BulletinStream(const TerminalCharset& charset) : charset_(charset) {}

    // Converts `input` from its start, appending the output to `out`, up to
    // and with the first pause code (then `paused` is set), to the
    // end-of-file mark 0x1A (ended() from then on) or to its end. Returns how
    // many bytes of `input` it took.
    std::size_t convert(std::string_view input, std::string& out, bool& paused);
    // At the end of the file: the bytes of a sequence that never ended, its
    // escape dropped.
    void finish(std::string& out);
    bool ended() const { return state_ == State::kEnded; }

  private:
    enum class State {
        kText,
        kEscape,               // after ESC
        kSequence,             // in ESC [ ..., collected in sequence_
        kControlString,        // in ESC ] (or P _ ^ X) ..., dropped up to BEL or ESC \ .
        kControlStringEscape,  // after an ESC in a control string
        kEnded,
    };
    // Takes the text from `at` up to the next byte that is not a character;
    // the index after it.
    std::size_t takeText(std::string_view input, std::size_t at, std::string& out, bool& paused);

    const TerminalCharset& charset_;
    State state_ = State::kText;
    std::string sequence_;
    bool intermediates_ = false;  // the sequence has had an intermediate byte
};

// The bulletin's bytes as terminal output, cut at the pause codes: one piece
// before the first pause code, one after each.
std::vector<std::string> terminalPieces(std::string_view bulletin, const TerminalCharset& charset);

// Why a bulletin was not shown whole (Failure::state).
enum ViewFailure : int {
    kBulletinNotOpened = 1,  // nothing was written
    kBulletinReadFailed,     // what was shown before the failed read is left, in the terminal's own
                             // colours
};

// Shows the bulletin at `path` (a path as the platform takes it), reading it
// in pieces. Fails with kBulletinNotOpened or kBulletinReadFailed, naming
// `path` and the system's reason.
Status viewBulletin(Platform& platform, std::string_view path, const ViewOptions& options);

}  // namespace zavi
