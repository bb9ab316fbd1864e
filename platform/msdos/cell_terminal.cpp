/*
 * Plays a stream of terminal output onto an in-memory text screen, each cell holding a character
 * in its low byte and a PC colour attribute in its high byte. Bytes pass through a small state
 * machine that prints them, obeys control bytes or collects an escape sequence, which may be split
 * between calls because the state is kept. Printing, erasing and scrolling take their colours from
 * the current pen and widen one span of changed rows. The reader feeds bytes, then takes the span
 * and the bell count, both of which start afresh once taken.
 */
#include "platform/msdos/cell_terminal.h"

#include <algorithm>

#include "platform/ansi.h"

namespace zavi::msdos {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kCancel = 0x18;
constexpr std::uint8_t kSubstitute = 0x1A;
constexpr int kTabWidth = 8;
// Parameters beyond these are read and ignored.
constexpr std::size_t kMostParameterBytes = 64;

}  // namespace

// Splits the attribute into pen fields: 0x1F gives foreground 15, background 1 and no blink. The
// pen must be set before the cells are filled, since blank() colours its space from it.
CellTerminal::CellTerminal(std::uint8_t normalAttribute) {
    normal_.foreground = normalAttribute & 0x0F;
    normal_.background = (normalAttribute >> 4) & 0x07;
    normal_.blink = (normalAttribute & 0x80) != 0;
    pen_ = normal_;
    saved_.pen = normal_;
    cells_.fill(blank());
}

// Replaces the cells and the cursor position alone: the pen, the scroll region and a half-read
// sequence stay as they were, and the loaded rows are not reported as changed.
void CellTerminal::load(const Cells& cells, int cursorRow, int cursorColumn) {
    cells_ = cells;
    moveTo(cursorRow, cursorColumn);
}

// The row and column count from 0 and must lie on the screen; they are not checked here.
std::uint8_t CellTerminal::character(int row, int column) const {
    return static_cast<std::uint8_t>(cells_[static_cast<std::size_t>(row * kColumns + column)]);
}

std::uint8_t CellTerminal::attribute(int row, int column) const {
    return static_cast<std::uint8_t>(cells_[static_cast<std::size_t>(row * kColumns + column)] >>
                                     8);
}

// First and last changed row, both included, or nothing when no cell was written since the last
// call.
std::optional<std::pair<int, int>> CellTerminal::takeChangedRows() {
    std::optional<std::pair<int, int>> rows = changedRows_;
    changedRows_.reset();
    return rows;
}

int CellTerminal::takeBells() {
    const int bells = bells_;
    bells_ = 0;
    return bells;
}

void CellTerminal::feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (state_) {
            case State::kText:
                if (byte == kEscape) {
                    state_ = State::kEscape;
                } else if (byte < 0x20 || byte == 0x7F) {
                    control(byte);
                } else {
                    print(byte);
                }
                break;
            case State::kEscape:
                escape(byte);
                break;
            // DEL and bytes from 0x80 up match no branch below: they are dropped and the sequence
            // goes on. An ESC abandons the sequence and begins another.
            case State::kSequence:
                if (byte >= 0x40 && byte <= 0x7E) {
                    state_ = State::kText;
                    sequence(byte);
                } else if (byte >= 0x20 && byte < 0x40) {
                    if (parameters_.size() < kMostParameterBytes) {
                        parameters_ += static_cast<char>(byte);
                    }
                } else if (byte == kEscape) {
                    state_ = State::kEscape;
                } else if (byte == kCancel || byte == kSubstitute) {
                    state_ = State::kText;
                } else if (byte < 0x20) {
                    // A control byte inside a sequence acts at once, and
                    // the sequence goes on.
                    control(byte);
                }
                break;
        }
    }
}

// A character in the last column leaves the cursor there with a wrap pending; the next printed
// character makes the wrap. So filling the bottom right cell does not scroll the screen by itself.
void CellTerminal::print(std::uint8_t byte) {
    if (wrapPending_) {
        column_ = 0;
        lineFeed();
    }
    cells_[static_cast<std::size_t>(row_ * kColumns + column_)] =
        static_cast<std::uint16_t>(byte | (penAttribute() << 8));
    changed(row_, row_);
    if (column_ == kColumns - 1) {
        wrapPending_ = true;
    } else {
        ++column_;
    }
}

void CellTerminal::control(std::uint8_t byte) {
    switch (byte) {
        case '\r':
            column_ = 0;
            wrapPending_ = false;
            break;
        case '\n':
        case 0x0B:
        case 0x0C:
            lineFeed();
            break;
        case '\b':
            if (column_ > 0) {
                --column_;
            }
            wrapPending_ = false;
            break;
        case '\t':
            // The next multiple of 8, held at the last column: column 13 gives (13 / 8 + 1) * 8 =
            // 16. No cell is written on the way.
            column_ = std::min((column_ / kTabWidth + 1) * kTabWidth, kColumns - 1);
            wrapPending_ = false;
            break;
        case '\a':
            ++bells_;
            break;
        default:
            break;
    }
}

void CellTerminal::escape(std::uint8_t byte) {
    // Set first, so that any byte not handled below ends the escape without effect; "[" alone
    // moves on to a sequence.
    state_ = State::kText;
    switch (byte) {
        case '[':
            state_ = State::kSequence;
            parameters_.clear();
            break;
        case '7':
            saved_ = Saved{row_, column_, pen_};
            break;
        case '8':
            pen_ = saved_.pen;
            moveTo(saved_.row, saved_.column);
            break;
        default:
            break;
    }
}

// Reads the parameter at `index`, counted from 0; a missing, empty or non-numeric one gives
// `fallback`. With "5;;7", index 0 gives 5, index 1 the fallback and index 2 gives 7.
int CellTerminal::parameter(std::size_t index, int fallback) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = parameters_.find(';', start);
        if (start == std::string::npos) {
            return fallback;
        }
        ++start;
    }
    int value = 0;
    bool digits = false;
    for (std::size_t i = start; i < parameters_.size() && parameters_[i] != ';'; ++i) {
        const char c = parameters_[i];
        if (c < '0' || c > '9') {
            return fallback;
        }
        // The cap keeps a long run of digits from overflowing the int.
        value = std::min(value * 10 + (c - '0'), 9999);
        digits = true;
    }
    return digits ? value : fallback;
}

void CellTerminal::sequence(std::uint8_t final) {
    // Private sequences (ESC [ ? 25 l and the like) change nothing here.
    if (!parameters_.empty() && (parameters_[0] < '0' || parameters_[0] > ';')) {
        return;
    }
    // A count of 0 moves by one, as a missing count does.
    const int count = std::max(parameter(0, 1), 1);
    switch (final) {
        case 'H':
        case 'f':
            // Positions in the sequence count from 1, those of the cells from 0.
            moveTo(std::max(parameter(0, 1), 1) - 1, std::max(parameter(1, 1), 1) - 1);
            break;
        case 'A':
            // The cursor stops at the top of the scroll region, unless it starts above the region,
            // when it may go up to row 0. Moving down mirrors this at the region's bottom.
            moveTo(std::max(row_ - count, row_ >= top_ ? top_ : 0), column_);
            break;
        case 'B':
            moveTo(std::min(row_ + count, row_ <= bottom_ ? bottom_ : kRows - 1), column_);
            break;
        case 'C':
            moveTo(row_, column_ + count);
            break;
        case 'D':
            moveTo(row_, column_ - count);
            break;
        case 'J':
            switch (parameter(0, 0)) {
                case 0:
                    erase(row_, column_, kRows - 1, kColumns - 1);
                    break;
                case 1:
                    erase(0, 0, row_, column_);
                    break;
                case 2:
                    // The whole screen is blanked, but the cursor stays where it is.
                    erase(0, 0, kRows - 1, kColumns - 1);
                    break;
                default:
                    break;
            }
            break;
        case 'K':
            switch (parameter(0, 0)) {
                case 0:
                    erase(row_, column_, row_, kColumns - 1);
                    break;
                case 1:
                    erase(row_, 0, row_, column_);
                    break;
                case 2:
                    erase(row_, 0, row_, kColumns - 1);
                    break;
                default:
                    break;
            }
            break;
        case 'm':
            graphicRendition();
            break;
        case 'r': {
            const int top = std::max(parameter(0, 1), 1) - 1;
            const int bottom = std::min(std::max(parameter(1, kRows), 1), kRows) - 1;
            // A region needs at least two rows; any other request leaves the old region and the
            // cursor alone. "5;20" sets rows 4 to 19 and sends the cursor to the top left.
            if (top < bottom) {
                top_ = top;
                bottom_ = bottom;
                moveTo(0, 0);
            }
            break;
        }
        case 's':
            // Shares its one slot with ESC 7, so the later save of either kind wins.
            saved_ = Saved{row_, column_, pen_};
            break;
        case 'u':
            pen_ = saved_.pen;
            moveTo(saved_.row, saved_.column);
            break;
        default:
            break;
    }
}

void CellTerminal::graphicRendition() {
    // Every parameter in turn; an empty one, like none at all, is 0.
    const std::size_t count =
        static_cast<std::size_t>(std::count(parameters_.begin(), parameters_.end(), ';')) + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const int code = parameter(i, 0);
        if (code == 0) {
            pen_ = normal_;
        } else if (code == 1) {
            pen_.bright = true;
        } else if (code == 22) {
            // Clears the separate bright flag, not a bright colour chosen by 90 to 97, which is
            // part of the foreground number.
            pen_.bright = false;
        } else if (code == 5) {
            pen_.blink = true;
        } else if (code == 25) {
            pen_.blink = false;
        } else if (code == 7) {
            pen_.reverse = true;
        } else if (code == 27) {
            pen_.reverse = false;
        } else if (code >= 30 && code <= 37) {
            pen_.foreground = ansi::pcColourOfAnsi(code - 30);
        } else if (code == 39) {
            pen_.foreground = normal_.foreground;
        } else if (code >= 90 && code <= 97) {
            pen_.foreground = 8 + ansi::pcColourOfAnsi(code - 90);
        } else if (code >= 40 && code <= 47) {
            pen_.background = ansi::pcColourOfAnsi(code - 40);
        } else if (code >= 100 && code <= 107) {
            // A background has three bits in the attribute, so the bright backgrounds come out as
            // their plain colours.
            pen_.background = ansi::pcColourOfAnsi(code - 100);
        } else if (code == 49) {
            pen_.background = normal_.background;
        }
    }
}

// Keeps the column. The region scrolls when the cursor is on its bottom row; below the region the
// cursor stops at the last screen row without scrolling.
void CellTerminal::lineFeed() {
    wrapPending_ = false;
    if (row_ == bottom_) {
        scrollUp();
    } else if (row_ < kRows - 1) {
        ++row_;
    }
}

void CellTerminal::scrollUp() {
    const auto first = cells_.begin() + top_ * kColumns;
    const auto end = cells_.begin() + (bottom_ + 1) * kColumns;
    // Rows move towards the front, so a forward copy is correct although source and target
    // overlap. The first row of the region is lost.
    std::copy(first + kColumns, end, first);
    std::fill(end - kColumns, end, blank());
    changed(top_, bottom_);
}

// Blanks one run of cells in reading order, both ends included, not a rectangle: between the first
// and last row whole rows are cleared. The blanks take the current pen's colours.
void CellTerminal::erase(int fromRow, int fromColumn, int toRow, int toColumn) {
    const auto first = cells_.begin() + fromRow * kColumns + fromColumn;
    const auto last = cells_.begin() + toRow * kColumns + toColumn;
    std::fill(first, last + 1, blank());
    changed(fromRow, toRow);
}

// Keeps a single span, so changes in rows 2 and 20 are reported as 2 to 20, with the untouched
// rows between.
void CellTerminal::changed(int first, int last) {
    if (changedRows_) {
        first = std::min(first, changedRows_->first);
        last = std::max(last, changedRows_->second);
    }
    changedRows_ = std::pair(first, last);
}

std::uint8_t CellTerminal::penAttribute() const {
    int foreground = pen_.foreground | (pen_.bright ? 8 : 0);
    int background = pen_.background;
    if (pen_.reverse) {
        std::swap(foreground, background);
        // A bright foreground swapped into the background would spill into the blink bit: 15
        // becomes 7.
        background &= 7;
    }
    return static_cast<std::uint8_t>((pen_.blink ? 0x80 : 0) | (background << 4) | foreground);
}

std::uint16_t CellTerminal::blank() const {
    return static_cast<std::uint16_t>(' ' | (penAttribute() << 8));
}

// Off-screen targets are held at the nearest edge, so callers may pass unchecked sums. Any move
// also cancels a pending wrap.
void CellTerminal::moveTo(int row, int column) {
    row_ = std::clamp(row, 0, kRows - 1);
    column_ = std::clamp(column, 0, kColumns - 1);
    wrapPending_ = false;
}

}  // namespace zavi::msdos
