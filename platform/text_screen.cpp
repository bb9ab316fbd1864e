#include "platform/text_screen.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace zavi {

namespace {

// PC colour numbers (blue = 1, red = 4, ...) in the ANSI order (red = 1, blue = 4, ...).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string attributeSequence(std::optional<std::uint8_t> attribute) {
    if (!attribute) {
        return "\033[0m";
    }
    int foreground = *attribute & 0x0F;
    int background = (*attribute >> 4) & 0x07;
    int foregroundCode = (foreground & 0x08 ? 90 : 30) + kPcToAnsi[foreground & 0x07];
    int backgroundCode = 40 + kPcToAnsi[background];
    std::string sequence =
        "\033[0;" + std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode);
    if (*attribute & 0x80) {
        sequence += ";5";
    }
    return sequence + "m";
}

TextScreen::TextScreen(Platform& platform)
    : platform_(platform), active_(platform.stdoutIsTerminal()), utf8_(platform.terminalIsUtf8()) {}

void TextScreen::setWindow(int left, int top, int right, int bottom) {
    left_ = std::clamp(left, 1, kScreenColumns);
    top_ = std::clamp(top, 1, kScreenRows);
    right_ = std::clamp(right, left_, kScreenColumns);
    bottom_ = std::clamp(bottom, top_, kScreenRows);
    column_ = left_;
    row_ = top_;
    sendCursor();
}

void TextScreen::setAttribute(std::uint8_t attribute) {
    attribute_ = attribute;
    send(attributeSequence(attribute_));
}

void TextScreen::setNormalAttribute() {
    attribute_.reset();
    send(attributeSequence(attribute_));
}

void TextScreen::clearWindow() {
    if (left_ == 1 && top_ == 1 && right_ == kScreenColumns && bottom_ == kScreenRows) {
        send("\033[H\033[2J");
    } else {
        std::string blanks(static_cast<std::size_t>(right_ - left_ + 1), ' ');
        for (int row = top_; row <= bottom_; ++row) {
            send("\033[" + std::to_string(row) + ";" + std::to_string(left_) + "H" + blanks);
        }
    }
    column_ = left_;
    row_ = top_;
    sendCursor();
}

void TextScreen::moveTo(int x, int y) {
    column_ = std::clamp(left_ + x - 1, left_, right_);
    row_ = std::clamp(top_ + y - 1, top_, bottom_);
    sendCursor();
}

void TextScreen::write(std::string_view text) {
    int room = right_ - column_ + 1;
    if (room <= 0) {
        return;
    }
    std::string_view shown = text.substr(0, std::min(text.size(), static_cast<std::size_t>(room)));
    send(encode(shown));
    column_ += static_cast<int>(shown.size());
}

void TextScreen::writeText(std::string_view text) {
    platform_.writeStdout(encode(text));
    for (char c : text) {
        if (c == '\n') {
            column_ = 1;
            row_ = std::min(row_ + 1, kScreenRows);
        } else if (c != '\a') {
            column_ = std::min(column_ + 1, kScreenColumns);
        }
    }
}

void TextScreen::send(std::string_view bytes) {
    if (active_) {
        platform_.writeStdout(bytes);
    }
}

void TextScreen::sendCursor() {
    send("\033[" + std::to_string(row_) + ";" + std::to_string(column_) + "H");
}

std::string TextScreen::encode(std::string_view cp437) const {
    return utf8_ ? cp437ToUtf8(cp437) : std::string(cp437);
}

}  // namespace zavi
