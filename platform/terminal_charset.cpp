/*
 * Turns texts into bytes that suit the terminal's character set, and typed bytes back into code
 * page 437. encode takes the programs' own code page 437 text, while hostText takes UTF-8 from
 * outside, decodes it and replaces what must not or cannot be shown. The single-byte kinds share
 * one table, upperHalf_, which the factories fill, encode reads forwards and typedCharacter
 * searches backwards.
 */
#include "platform/terminal_charset.h"

#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

// The code point of the UTF-8 sequence at the start of `text` and its
// length; nothing when the first byte starts no well-formed sequence (a
// stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, beyond U+10FFFF).
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// The text must not be empty, as its first byte is read unchecked. That byte fixes the length, the
// payload bits it holds and the smallest code point that needs such a length.
std::optional<Decoded> decodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length;
    char32_t codePoint;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        // Continuation bytes 0x80 to 0xBF end here, as do 0xC0 and 0xC1, which could only start
        // overlong forms, and 0xF5 upwards, which lie beyond Unicode.
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
        // 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, F4 90 80 80
    // to 0x110000, and ED A0 80 to the surrogate 0xD800.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{codePoint, length};
}

}  // namespace

std::string visibleControls(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        if (isControlByte(c) && c != '\n') {
            c = kStandIn;
        }
    }
    return shown;
}

TerminalCharset TerminalCharset::utf8() {
    return TerminalCharset(Kind::kUtf8);
}

TerminalCharset TerminalCharset::codePage437() {
    return TerminalCharset(Kind::kCodePage437);
}

TerminalCharset TerminalCharset::ascii() {
    TerminalCharset charset(Kind::kSingleBytes);
    for (std::size_t i = 0; i < charset.upperHalf_.size(); ++i) {
        charset.upperHalf_[i] = cp437ToAscii(static_cast<std::uint8_t>(0x80 + i));
    }
    return charset;
}

TerminalCharset TerminalCharset::localeCodePage437() {
    TerminalCharset charset = ascii();
    for (std::size_t i = 0x20; i < charset.upperHalf_.size(); ++i) {
        charset.upperHalf_[i] = static_cast<char>(0x80 + i);
    }
    return charset;
}

std::string TerminalCharset::encode(std::string_view cp437) const {
    if (kind_ == Kind::kCodePage437) {
        return std::string(cp437);
    }
    if (kind_ == Kind::kUtf8) {
        return cp437ToUtf8(cp437);
    }
    std::string out(cp437);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Lower bytes stay as they are, control bytes included; callers replace unwanted ones
        // beforehand.
        if (byte >= 0x80) {
            c = upperHalf_[byte - 0x80];
        }
    }
    return out;
}

std::string TerminalCharset::hostText(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::optional<Decoded> decoded = decodeUtf8(text);
        if (!decoded) {
            out.push_back(kStandIn);
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded->codePoint;
        if (c == '\n') {
            // The C1 range is tested on the code point, since C2 9B is well-formed UTF-8 for
            // U+009B and would otherwise be copied through.
            out.push_back('\n');
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            out.push_back(kStandIn);
        } else if (kind_ == Kind::kUtf8) {
            out.append(text.substr(0, decoded->length));
        } else if (const std::optional<std::uint8_t> cp437 = unicodeToCp437(c)) {
            out += encode(std::string(1, static_cast<char>(*cp437)));
        } else {
            out.push_back(kStandIn);
        }
        text.remove_prefix(decoded->length);
    }
    return out;
}

std::optional<std::uint8_t> TerminalCharset::typedCharacter(std::uint8_t byte) const {
    if (kind_ == Kind::kCodePage437 || byte < 0x80) {
        return byte;
    }
    if (kind_ == Kind::kSingleBytes) {
        for (std::size_t i = 0; i < upperHalf_.size(); ++i) {
            if (static_cast<std::uint8_t>(upperHalf_[i]) == byte) {
                return static_cast<std::uint8_t>(0x80 + i);
            }
        }
    }
    return std::nullopt;
}

// The outer optional tells whether the name is known, the inner one whether it fixes a character
// set. Callers must test the outer one first: "locale" gives a filled outer with an empty inner,
// an unknown name an empty outer.
std::optional<std::optional<TerminalCharset>> chosenCharset(std::string_view name) {
    const std::string upper = upperCase(name);
    if (upper == "LOCALE") {
        return std::optional<TerminalCharset>();
    }
    if (upper == "UTF-8" || upper == "UTF8") {
        return std::optional<TerminalCharset>(TerminalCharset::utf8());
    }
    if (upper == "CP437") {
        return std::optional<TerminalCharset>(TerminalCharset::codePage437());
    }
    if (upper == "ASCII") {
        return std::optional<TerminalCharset>(TerminalCharset::ascii());
    }
    return std::nullopt;
}

}  // namespace zavi
