// The bytes of a bulletin that are not its text, named once for the program
// that writes the bulletins (zavi) and those that read them (zavi-view,
// zavi-web) or check them (the tests).
//
// The host's control codes, which it acts on as it shows a bulletin:
//   0x0C  the clear code: the caller's screen is cleared (the first byte of
//         both bulletins when the clear flag is set)
//   0x03  the header code: opens the header line, shows nothing
//   0x10  the pause code: the display waits for a key (before the row that
//         would overfill a page, and at the end when the pause flag is set)
// The colour bulletin's ANSI control sequences, and any other a text may hold:
//   ESC [  parameter bytes 0x30-0x3F  intermediate bytes 0x20-0x2F  a final byte 0x40-0x7E
#pragma once

#include <cstddef>
#include <string_view>

namespace zavi {

inline constexpr char kClearCode = '\x0C';
inline constexpr char kHeaderCode = '\x03';
inline constexpr char kPauseCode = '\x10';

// A byte the host takes for its own: one of the three codes.
constexpr bool isHostCode(char c) {
    return c == kClearCode || c == kHeaderCode || c == kPauseCode;
}

inline constexpr char kEscape = '\x1B';
// ESC and this byte open a control sequence.
inline constexpr char kSequenceIntroducer = '[';

// What a byte is inside a control sequence.
enum class SequenceByte {
    kParameter,     // 0x30-0x3F, before any intermediate byte
    kIntermediate,  // 0x20-0x2F
    kFinal,         // 0x40-0x7E: the sequence ends with it
    kOther,         // none of these: the sequence is broken here
};

// What `c` is in a control sequence that has (or has not) had an
// intermediate byte before it.
constexpr SequenceByte sequenceByte(char c, bool afterIntermediate) {
    if (c >= 0x30 && c <= 0x3F) {
        return afterIntermediate ? SequenceByte::kOther : SequenceByte::kParameter;
    }
    if (c >= 0x20 && c <= 0x2F) {
        return SequenceByte::kIntermediate;
    }
    if (c >= 0x40 && c <= 0x7E) {
        return SequenceByte::kFinal;
    }
    return SequenceByte::kOther;
}

// A control sequence as far as a text holds it.
struct SequenceScan {
    std::string_view parameters;
    std::string_view intermediates;
    // Where the parameter and intermediate bytes end: the index of the byte
    // that ends the sequence (its final byte, or one that breaks it), or the
    // size of the text when the text ends first.
    std::size_t end;
};

// Scans the control sequence whose parameter bytes begin `bytes` (the text
// right after its ESC [).
constexpr SequenceScan scanSequence(std::string_view bytes) {
    std::size_t end = 0;
    while (end < bytes.size() && sequenceByte(bytes[end], false) == SequenceByte::kParameter) {
        ++end;
    }
    const std::size_t parametersEnd = end;
    while (end < bytes.size() && sequenceByte(bytes[end], true) == SequenceByte::kIntermediate) {
        ++end;
    }
    return SequenceScan{bytes.substr(0, parametersEnd),
                        bytes.substr(parametersEnd, end - parametersEnd), end};
}

}  // namespace zavi
