// The character set of the terminal, and the bytes a text goes to it as.
//
// The programs hold their texts in code page 437. A terminal is sent one of
// three kinds of character set:
//   UTF-8            where the locale's character set is UTF-8, nearly
//                    every terminal today
//   ASCII            where the locale's is any other (ISO-8859-1, KOI8-R,
//                    and the C and POSIX locales, which name ASCII alone):
//                    each character of code page 437 as its ASCII stand-in
//                    (cp437.h's cp437ToAscii: box and block characters as
//                    "+ - | #", letters without their marks, "?" else), so
//                    that no byte 0x80 to 0xFF reaches the terminal
//   code page 437    as it is, for a terminal that really shows it (a BBS
//                    terminal, a console with a code page 437 font), on
//                    request alone (ZAVI_CHARSET=cp437, zavi-view
//                    --charset=cp437); a locale whose character set is code
//                    page 437 gets its bytes but 0x80 to 0x9F, whose
//                    characters are their stand-ins
// Whatever the kind, no byte 0x80 to 0x9F reaches a terminal as a control
// (C1: a CSI that asks the terminal for an answer, a title string) unless
// code page 437 as it is was asked for: UTF-8 never encodes those code
// points, and the others send none of those bytes. A terminal that is not
// in UTF-8 mode takes the bytes 0x80 to 0xBF of UTF-8 for such controls,
// which is why a locale that does not say UTF-8 gets ASCII.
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
    // Code page 437 as it is.
    static TerminalCharset codePage437();
    // Each character as its ASCII stand-in (cp437ToAscii).
    static TerminalCharset ascii();
    // Code page 437 as a locale names it: its bytes, but the characters of
    // 0x80 to 0x9F as their ASCII stand-ins.
    static TerminalCharset localeCodePage437();

    bool isUtf8() const { return kind_ == Kind::kUtf8; }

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
    enum class Kind { kUtf8, kCodePage437, kSingleBytes };
    explicit TerminalCharset(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::array<char, 128> upperHalf_{};  // kSingleBytes: the byte sent for each of 0x80 to 0xFF
};

// The name of the environment variable that chooses the terminal's
// character set for every program (zavi, which takes no options, among
// them): a name that chosenCharset knows.
inline constexpr char kCharsetVariable[] = "ZAVI_CHARSET";

// The character set that a name chooses (ZAVI_CHARSET, zavi-view
// --charset), in any letter case: "utf-8" or "utf8", "cp437", "ascii"; an
// empty choice for "locale", which leaves it to the locale; nothing for a
// name it does not know.
std::optional<std::optional<TerminalCharset>> chosenCharset(std::string_view name);

}  // namespace zavi
