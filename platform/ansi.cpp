#include "platform/ansi.h"

#include <array>
#include <charconv>

#include "platform/terminal_charset.h"

namespace zavi::ansi {

namespace {

// PC colour numbers (blue = 1, red = 4, ...) in the ANSI order (red = 1, blue = 4, ...).

}  // namespace

// Made in one buffer, without a text per number: the screens send one for
// every pane they clear. (Each number takes at most 11 characters; the
// limits given leave room for the bytes after it even so.)
std::string cursorTo(int row, int column) {
    char text[32];
    char* at = text;
    *at++ = '\033';
    *at++ = '[';
    at = std::to_chars(at, at + 11, row).ptr;
    *at++ = ';';
    at = std::to_chars(at, at + 11, column).ptr;
    *at++ = 'H';
    return std::string(text, at);
}

std::string cursorForward(int count) {
    return "\033[" + std::to_string(count) + "C";
}

std::string scrollRegion(int top, int bottom) {
    return "\033[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

std::string sgr(std::string_view code) {
    std::string sequence = "\033[";
    sequence += code;
    sequence += 'm';
    return sequence;
}

std::string coloured(std::string_view code, std::string_view text) {
    std::string result = sgr(code);
    result += text;
    result += kReset;
    return result;
}

std::string bright(std::string_view text) {
    return coloured(kBrightWhiteCode, visibleControls(text));
}

std::string pcAttribute(std::optional<std::uint8_t> attribute) {
    if (!attribute) {
        return std::string(kReset);
    }
    const int foreground = *attribute & 0x0F;
    const int background = (*attribute >> 4) & 0x07;
    const int foregroundCode = (foreground & 0x08 ? 90 : 30) + ansiColourOfPc(foreground);
    const int backgroundCode = 40 + ansiColourOfPc(background);
    std::string code = "0;" + std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode);
    if (*attribute & 0x80) {
        code += ";5";
    }
    return sgr(code);
}

}  // namespace zavi::ansi
