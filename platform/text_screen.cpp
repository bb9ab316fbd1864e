#include "platform/text_screen.h"

#include <algorithm>
#include <optional>

#include "platform/ansi.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

static_assert(CellScreen::kColumns == kScreenColumns && CellScreen::kRows == kScreenRows);

constexpr std::uint32_t kEveryRow = (std::uint32_t{1} << kScreenRows) - 1;

// An unchanged stretch between two changed cells of a row is sent again when
// it is this short and needs no colour change: stepping over it takes a
// cursor movement of three bytes or more.
constexpr int kLongestResentStretch = 3;

}  // namespace

TextScreen::TextScreen(bool active) : active_(active) {
    wanted_.fill(kUndrawn);
    shown_ = wanted_;
}

TerminalScreen::TerminalScreen(Platform& platform)
    : TextScreen(platform.stdoutIsTerminal()), platform_(platform) {}

TerminalScreen::~TerminalScreen() {
    flush();
}

CellBufferScreen::CellBufferScreen(CellScreen& cells) : TextScreen(true), cells_(cells) {
    // A text buffer tells what it shows: the model starts from that.
    const CellScreen::Shown shown = cells_.shown();
    std::copy(shown.cells.begin(), shown.cells.end(), wanted_.begin());
    normal_ = shown.normalAttribute;
    row_ = drawnRow_ = std::clamp(shown.cursorRow + 1, 1, kScreenRows);
    column_ = drawnColumn_ = std::clamp(shown.cursorColumn + 1, 1, kScreenColumns);
    placed_ = true;
    shown_ = wanted_;
    attribute_ = normal_;
}

CellBufferScreen::~CellBufferScreen() {
    flush();
}

void TextScreen::setWindow(int left, int top, int right, int bottom) {
    left_ = std::clamp(left, 1, kScreenColumns);
    top_ = std::clamp(top, 1, kScreenRows);
    right_ = std::clamp(right, left_, kScreenColumns);
    bottom_ = std::clamp(bottom, top_, kScreenRows);
    column_ = left_;
    row_ = top_;
    placed_ = true;
}

void TextScreen::setAttribute(std::uint8_t attribute) {
    attribute_ = attribute;
}

void TextScreen::setNormalAttribute() {
    attribute_ = normal_;
}

void TextScreen::clearWindow() {
    const Cell blank = ' ' | (attribute_ << 8);
    for (int row = top_; row <= bottom_; ++row) {
        std::fill(&wanted_[at(row, left_)], &wanted_[at(row, right_)] + 1, blank);
        changed(row);
    }
    if (attribute_ == normal_ && left_ == 1 && top_ == 1 && right_ == kScreenColumns &&
        bottom_ == kScreenRows) {
        clearedToNormal_ = true;
    }
    column_ = left_;
    row_ = top_;
    placed_ = true;
}

void TextScreen::moveTo(int x, int y) {
    column_ = std::clamp(left_ + x - 1, left_, right_);
    row_ = std::clamp(top_ + y - 1, top_, bottom_);
    placed_ = true;
}

void TextScreen::write(std::string_view text) {
    placed_ = true;
    const int room = right_ - column_ + 1;
    if (room <= 0) {
        return;
    }
    const int count = static_cast<int>(std::min(text.size(), static_cast<std::size_t>(room)));
    Cell* cell = &wanted_[at(row_, column_)];
    for (int i = 0; i < count; ++i) {
        cell[i] = cellOf(text[static_cast<std::size_t>(i)]);
    }
    changed(row_);
    column_ += count;
}

TextScreen::Cell TextScreen::cellOf(char character) const {
    const auto byte = static_cast<unsigned char>(character);
    return (isControlByte(character) ? static_cast<unsigned char>(kStandIn) : byte) |
           (attribute_ << 8);
}

std::string TextScreen::shownText(std::string_view text) {
    std::string shown(text);
    for (char& byte : shown) {
        if (isControlByte(byte) && byte != '\n' && byte != '\a') {
            byte = kStandIn;
        }
    }
    return shown;
}

// A standard-output text is no part of the window: it goes out in the
// terminal's own colours, and the window's attribute stays for what the
// window shows next.
void TerminalScreen::writeText(std::string_view text) {
    if (!active_) {
        appendEncoded(text);
        return;
    }
    const std::string shown = shownText(text);
    // What the screen is to show goes out first, then the text where the
    // cursor stands, in the normal attribute.
    sendChanges();
    if (placed_) {
        sendCursor(row_, column_);
    }
    sendAttribute(normal_);
    appendEncoded(shown);
    if (!placed_) {
        // Where a terminal's own cursor stood, and so where the text went, is
        // not known; nothing was drawn that it could have covered.
        return;
    }
    // The terminal does to what it shows what drawText does to the model.
    drawText(shown);
    bells_ = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        if (changedRows_ & (std::uint32_t{1} << (row - 1))) {
            std::copy_n(&wanted_[at(row, 1)], kScreenColumns, &shown_[at(row, 1)]);
        }
    }
    changedRows_ = 0;
    sentRow_ = row_;
    sentColumn_ = column_;
    cursorSent_ = true;
}

// As a terminal behind Linux's driver (a line feed starting its line at the
// first column) and the DOS console show a text: autowrap at the right edge,
// the whole screen scrolled up at its bottom.
void TextScreen::drawText(std::string_view text) {
    const Cell attribute = normal_ << 8;
    for (char character : text) {
        if (character == '\n') {
            newLine();
            continue;
        }
        if (character == '\a') {
            ++bells_;
            continue;
        }
        if (column_ > kScreenColumns) {
            newLine();
        }
        wanted_[at(row_, column_)] = static_cast<unsigned char>(character) | attribute;
        changed(row_);
        ++column_;
    }
}

void TextScreen::newLine() {
    column_ = 1;
    if (row_ < kScreenRows) {
        ++row_;
        return;
    }
    std::copy(wanted_.begin() + kScreenColumns, wanted_.end(), wanted_.begin());
    std::fill(wanted_.end() - kScreenColumns, wanted_.end(), ' ' | (normal_ << 8));
    changedRows_ = kEveryRow;
}

void CellBufferScreen::writeText(std::string_view text) {
    drawText(shownText(text));
}

void TerminalScreen::flush() {
    if (active_) {
        sendChanges();
        if (placed_) {
            sendCursor(row_, column_);
        }
    }
    if (!frame_.empty()) {
        platform_.writeStdout(frame_);
        frame_.clear();
    }
}

void TerminalScreen::sendChanges() {
    if (clearedToNormal_) {
        clearedToNormal_ = false;
        sendAttribute(normal_);
        frame_ += ansi::kClearScreen;
        shown_.fill(' ' | (normal_ << 8));
        changedRows_ = kEveryRow;
    }
    for (int row = 1; changedRows_ != 0; ++row, changedRows_ >>= 1) {
        if (changedRows_ & 1) {
            sendRow(row);
        }
    }
}

// The changed cells of a row, in stretches from one changed cell to the last
// that comes before a long or coloured unchanged stretch.
void TerminalScreen::sendRow(int row) {
    const Cell* wanted = &wanted_[at(row, 1)];
    const Cell* shown = &shown_[at(row, 1)];
    const auto plain = [&](int from, int to, std::uint32_t attribute) {
        for (int column = from; column < to; ++column) {
            const Cell cell = wanted[column];
            if (cell == kUndrawn || (cell >> 8) != attribute || (cell & 0xFF) >= 0x80) {
                return false;
            }
        }
        return true;
    };
    for (int column = 0; column < kScreenColumns;) {
        if (wanted[column] == shown[column]) {
            ++column;
            continue;
        }
        int last = column;
        for (int next = column + 1; next < kScreenColumns;) {
            if (wanted[next] != shown[next]) {
                last = next++;
                continue;
            }
            int end = next;
            while (end < kScreenColumns && wanted[end] == shown[end]) {
                ++end;
            }
            if (end == kScreenColumns || end - next > kLongestResentStretch ||
                !plain(next, end, wanted[last] >> 8)) {
                break;
            }
            last = end;
            next = end + 1;
        }
        sendCells(row, column + 1, last + 1);
        column = last + 1;
    }
}

// Columns first to last (1-based) of a row as they are to be shown.
void TerminalScreen::sendCells(int row, int first, int last) {
    sendCursor(row, first);
    std::array<char, kScreenColumns> characters;
    std::size_t count = 0;
    for (int column = first; column <= last; ++column) {
        const Cell cell = wanted_[at(row, column)];
        if ((cell >> 8) != sentAttribute_) {
            appendEncoded(std::string_view(characters.data(), count));
            count = 0;
            sendAttribute(cell >> 8);
        }
        characters[count++] = static_cast<char>(cell & 0xFF);
        shown_[at(row, column)] = cell;
    }
    appendEncoded(std::string_view(characters.data(), count));
    sentColumn_ = last + 1;
}

void TerminalScreen::sendCursor(int row, int column) {
    if (cursorSent_ && row == sentRow_ && column == sentColumn_) {
        return;
    }
    if (column == kPastEdge) {
        // Only a character written into the last column leaves a terminal's
        // cursor there, waiting to start the next line.
        if (wanted_[at(row, kScreenColumns)] == kUndrawn) {
            sendCursor(row, kScreenColumns);
        } else {
            sendCells(row, kScreenColumns, kScreenColumns);
        }
        return;
    }
    if (cursorSent_ && row == sentRow_ && sentColumn_ < column) {
        frame_ += ansi::cursorForward(column - sentColumn_);
    } else {
        frame_ += ansi::cursorTo(row, column);
    }
    cursorSent_ = true;
    sentRow_ = row;
    sentColumn_ = column;
}

// The terminal keeps an attribute until it is told another, so telling it
// the one it has again adds bytes and changes nothing.
void TerminalScreen::sendAttribute(std::uint32_t attribute) {
    if (attribute == sentAttribute_) {
        return;
    }
    frame_ +=
        ansi::pcAttribute(attribute == kDefaultColours
                              ? std::nullopt
                              : std::optional<std::uint8_t>(static_cast<std::uint8_t>(attribute)));
    sentAttribute_ = attribute;
}

void TerminalScreen::appendEncoded(std::string_view cp437) {
    const bool ascii = std::all_of(cp437.begin(), cp437.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        frame_ += cp437;
        return;
    }
    if (!charset_) {
        charset_ = &platform_.terminalCharset();
    }
    frame_ += charset_->encode(cp437);
}

// Each stretch of changed cells of a row is written as it stands, and the
// frame ends with the cursor where the operations left it.
void CellBufferScreen::flush() {
    bool drew = false;
    std::array<std::uint16_t, kScreenColumns> stretch;
    for (int row = 1; changedRows_ != 0; ++row, changedRows_ >>= 1) {
        if (!(changedRows_ & 1)) {
            continue;
        }
        for (int column = 1; column <= kScreenColumns;) {
            if (wanted_[at(row, column)] == shown_[at(row, column)]) {
                ++column;
                continue;
            }
            const int first = column;
            int count = 0;
            for (; column <= kScreenColumns && wanted_[at(row, column)] != shown_[at(row, column)];
                 ++column) {
                shown_[at(row, column)] = wanted_[at(row, column)];
                stretch[static_cast<std::size_t>(count++)] =
                    static_cast<std::uint16_t>(wanted_[at(row, column)]);
            }
            cells_.writeCells(row - 1, first - 1, stretch.data(), count);
            drew = true;
        }
    }
    const int cursorColumn = std::min(column_, kScreenColumns);
    if (drew || bells_ > 0 || row_ != drawnRow_ || cursorColumn != drawnColumn_) {
        cells_.endFrame(row_ - 1, cursorColumn - 1);
        drawnRow_ = row_;
        drawnColumn_ = cursorColumn;
    }
    for (; bells_ > 0; --bells_) {
        cells_.ringBell();
    }
}

}  // namespace zavi
