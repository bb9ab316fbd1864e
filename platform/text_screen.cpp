/*
 * Keeps a window, a cursor and an attribute, and gathers the bytes that show them in frame_, which
 * goes to standard output at a flush or on destruction. Callers give moveTo a position within the
 * window, while column_ and row_ count from 1 on the whole screen. When standard output is no
 * terminal, send drops its bytes and only the text of writeText comes out.
 */
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/ansi.h"
#include "platform/cp437.h"

namespace zavi {

TextScreen::TextScreen(Platform& platform)
    : platform_(platform), active_(platform.stdoutIsTerminal()) {}

TextScreen::~TextScreen() {
    flush();
}

void TextScreen::setWindow(int left, int top, int right, int bottom) {
    left_ = std::clamp(left, 1, kScreenColumns);
    top_ = std::clamp(top, 1, kScreenRows);
    // Clamped against the corrected left_ and top_, so that the window holds at least one cell
    // even when the edges come in reversed.
    right_ = std::clamp(right, left_, kScreenColumns);
    bottom_ = std::clamp(bottom, top_, kScreenRows);
    column_ = left_;
    row_ = top_;
    sendCursor();
}

void TextScreen::setAttribute(std::uint8_t attribute) {
    attribute_ = attribute;
    sendAttribute();
}

void TextScreen::setNormalAttribute() {
    attribute_.reset();
    sendAttribute();
}

void TextScreen::clearWindow() {
    if (left_ == 1 && top_ == 1 && right_ == kScreenColumns && bottom_ == kScreenRows) {
        send(std::string(ansi::kHome) + std::string(ansi::kClearScreen));
    } else {
        // The clear sequence would wipe the whole screen, so a smaller window is overwritten with
        // blanks row by row.
        std::string blanks(static_cast<std::size_t>(right_ - left_ + 1), ' ');
        for (int row = top_; row <= bottom_; ++row) {
            send(ansi::cursorTo(row, left_) + blanks);
        }
    }
    column_ = left_;
    row_ = top_;
    sendCursor();
}

void TextScreen::moveTo(int x, int y) {
    // Position 1 is the window's edge itself: with left_ at 10, an x of 3 gives column 12.
    column_ = std::clamp(left_ + x - 1, left_, right_);
    row_ = std::clamp(top_ + y - 1, top_, bottom_);
    sendCursor();
}

void TextScreen::write(std::string_view text) {
    // A full line leaves column_ at right_ + 1, so room is 0 and further text is cut off rather
    // than wrapped.
    int room = right_ - column_ + 1;
    if (room <= 0) {
        return;
    }
    std::string_view shown = text.substr(0, std::min(text.size(), static_cast<std::size_t>(room)));
    if (active_) {
        send(encode(shown));
    }
    column_ += static_cast<int>(shown.size());
}

// A standard-output text is no part of the window: it goes out in the
// terminal's own colours, and the window's attribute is set again after it
// for what the window shows next.
void TextScreen::writeText(std::string_view text) {
    const std::optional<std::uint8_t> windowAttribute = attribute_;
    setNormalAttribute();
    // Added directly rather than through send, which would drop it when standard output is no
    // terminal.
    frame_ += encode(text);
    attribute_ = windowAttribute;
    sendAttribute();
    for (char c : text) {
        if (c == '\n') {
            column_ = 1;
            row_ = std::min(row_ + 1, kScreenRows);
        } else if (c != '\a') {
            column_ = std::min(column_ + 1, kScreenColumns);
        }
    }
}

void TextScreen::flush() {
    if (!frame_.empty()) {
        platform_.writeStdout(frame_);
        frame_.clear();
    }
}

void TextScreen::send(std::string_view bytes) {
    if (active_) {
        frame_ += bytes;
    }
}

void TextScreen::sendCursor() {
    send(ansi::cursorTo(row_, column_));
}

// The terminal keeps an attribute until it is told another, so telling it
// the one it has again adds bytes and changes nothing.
void TextScreen::sendAttribute() {
    if (!active_ || (attributeSent_ && sentAttribute_ == attribute_)) {
        return;
    }
    send(ansi::pcAttribute(attribute_));
    sentAttribute_ = attribute_;
    attributeSent_ = true;
}

std::string TextScreen::encode(std::string_view cp437) {
    const bool ascii = std::all_of(cp437.begin(), cp437.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return std::string(cp437);
    }
    // Fetched once, at the first text with a byte of 0x80 or more. Only the pointer is kept, so
    // the charset must outlive its use here.
    if (!charset_) {
        charset_ = &platform_.terminalCharset();
    }
    return charset_->encode(cp437);
}

}  // namespace zavi
