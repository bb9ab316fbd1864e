// The character set of the terminal, and the bytes a text goes to it as.
//
// The programs hold their texts in code page 437. A terminal shows one of
// three kinds of character set:
//   UTF-8            nearly every terminal today; also taken for the C and
//                    POSIX locales, which name no character set beyond ASCII
//   code page 437    as it is, for a terminal that really shows it (a BBS
//                    terminal, a console with a code page 437 font); only on
//                    request (zavi-view --charset=cp437)
//   another one      the locale's, such as ISO-8859-1: each character it can
//                    show in it, a stand-in for the rest
// Whatever the kind, no byte 0x80 to 0x9F reaches a terminal as a control
// (C1: a CSI that asks the terminal for an answer, a title string): UTF-8
// never encodes those code points, and another character set gets the
// stand-in for a character it would send as such a byte. Only code page 437
// as it is sends them, as the letters they are there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavi {

// What a terminal is shown for a character it cannot show, or for a control
// character in a text that came from outside.
inline constexpr char kStandIn = '?';

// A text that came from outside (a file, the environment, the file system),
// in code page 437, as the programs show it: each control byte (below 0x20
// but the line end "\n", and 0x7F) as kStandIn, so that a terminal never
// takes one as a command. Bytes 0x80 and up are characters; encode makes
// them the terminal's.
std::string visibleControls(std::string_view text);

class TerminalCharset {
  public:
    static TerminalCharset utf8();
    static TerminalCharset codePage437();
    // A character set given by what each code page 437 character from 0x80
    // to 0xFF is in it (`encoded[c - 0x80]`), empty where it has none. An
    // encoding that holds a control byte (below 0x20, 0x7F, 0x80 to 0x9F) is
    // taken as none.
    static TerminalCharset withCharacters(const std::array<std::string, 128>& encoded);

    bool isUtf8() const { return kind_ == Kind::kUtf8; }
    bool isCodePage437() const { return kind_ == Kind::kCodePage437; }

    // Code page 437 text as the terminal's bytes. Bytes below 0x80 go as
    // they are: texts hold the programs' own line ends and sequences, and a
    // text from outside has had its control bytes made visible first
    // (visibleControls, common/text.h).
    std::string encode(std::string_view cp437) const;

    // A text from the system or a command line (a path, a message that
    // quotes one: UTF-8 where it is text at all) for the terminal: each
    // control character (below 0x20 but the line end, 0x7F, and the C1
    // controls U+0080 to U+009F) and each byte that is no part of UTF-8
    // becomes kStandIn; outside UTF-8, the characters code page 437 and the
    // terminal share are shown, the rest as kStandIn.
    std::string hostText(std::string_view text) const;

    // The code page 437 character that a byte typed on a terminal of a
    // single-byte character set stands for; nothing when there is none.
    // (UTF-8 input is decoded where it is read.)
    std::optional<std::uint8_t> typedCharacter(std::uint8_t byte) const;

  private:
    enum class Kind { kUtf8, kCodePage437, kOther };
    explicit TerminalCharset(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::array<std::string, 128> upperHalf_;  // kOther: the bytes of 0x80 to 0xFF, "" for none
};

}  // namespace zavi
