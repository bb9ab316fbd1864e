/*
 * Turns a stream of terminal bytes into changes of a cell grid, a cursor and a pen. Bytes pass
 * through a three-state machine: runs of printable text go straight into cells, while control
 * bytes and finished escape sequences move the cursor, erase, scroll or change the pen. The state
 * and the parameters collected so far outlive a call, so a sequence may arrive split over several
 * calls. Every write of text, erasure and scroll widens one range of changed rows, which the
 * display side takes and thereby resets. The pen's attribute byte is kept ready made, so each
 * change of the pen must be followed by its recomputation.
 */
#include "platform/cell_terminal.h"

#include <algorithm>
#include <cstring>

namespace zavi {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kCancel = 0x18;
constexpr std::uint8_t kSubstitute = 0x1A;
constexpr int kTabWidth = 8;

}  // namespace

// The saved pen starts as the normal one, so a restore without an earlier save goes to the top
// left in normal colours. The attribute must be computed before the fill, because blank() uses it.
CellTerminal::CellTerminal(std::uint8_t normalAttribute)
    : normalAttribute_(normalAttribute), normal_(sgrStateOf(normalAttribute)) {
    pen_ = normal_;
    saved_.pen = normal_;
    penChanged();
    cells_.fill(blank());
}

// Pen, scroll region and noted changes stay as they are.
void CellTerminal::load(const Cells& cells, int cursorRow, int cursorColumn) {
    cells_ = cells;
    moveTo(cursorRow, cursorColumn);
}

// The range is not checked here: the caller keeps `column + count` within the row.
void CellTerminal::put(int row, int column, const std::uint16_t* cells, int count) {
    std::copy(cells, cells + count, cells_.begin() + row * kColumns + column);
}

std::uint8_t CellTerminal::character(int row, int column) const {
    return static_cast<std::uint8_t>(cells_[static_cast<std::size_t>(row * kColumns + column)]);
}

std::uint8_t CellTerminal::attribute(int row, int column) const {
    return static_cast<std::uint8_t>(cells_[static_cast<std::size_t>(row * kColumns + column)] >>
                                     8);
}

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

// Printable bytes count as text only in the text state; inside a sequence the same bytes are
// parameters or its final byte.
void CellTerminal::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (state_ == State::kText && isPrintable(byte)) {
            i = printRun(bytes, i);
            continue;
        }
        ++i;
        switch (state_) {
            case State::kText:
                if (byte == kEscape) {
                    state_ = State::kEscape;
                } else {
                    control(byte);
                }
                break;
            case State::kEscape:
                escape(byte);
                break;
            case State::kSequence:
                if (byte >= 0x40 && byte <= 0x7E) {
                    // Back to text before the sequence acts, so the byte after it is read as text.
                    state_ = State::kText;
                    sequence(byte);
                } else if (byte >= 0x20 && byte < 0x40) {
                    // Bytes beyond the limit are dropped, but the state stays, so an overlong
                    // sequence still ends at its final byte instead of spilling onto the screen.
                    if (parameterLength_ < kMostParameterBytes) {
                        parameters_[parameterLength_++] = static_cast<char>(byte);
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

// The printable bytes of `bytes` from `start` on, up to the next other
// byte, written at the cursor line by line; returns where they end. The rows
// they changed are noted once.
std::size_t CellTerminal::printRun(std::string_view bytes, std::size_t start) {
    // The caller has seen that the first byte is printable, so the loop below runs at least once
    // and sets both row bounds.
    std::size_t end = start;
    while (end < bytes.size() && isPrintable(static_cast<std::uint8_t>(bytes[end]))) {
        ++end;
    }
    const auto attribute = static_cast<std::uint16_t>(attribute_ << 8);
    const auto* next = reinterpret_cast<const std::uint8_t*>(bytes.data()) + start;
    const auto* const last = reinterpret_cast<const std::uint8_t*>(bytes.data()) + end;
    int firstRow = kRows;
    int lastRow = -1;
    while (next != last) {
        // The wrap happens only when another character comes. Eighty characters followed by CR LF
        // therefore leave no empty line, while an 81st lands in column 0 of the next row.
        if (wrapPending_) {
            column_ = 0;
            lineFeed();
        }
        firstRow = std::min(firstRow, row_);
        lastRow = std::max(lastRow, row_);
        const int count =
            static_cast<int>(std::min<std::ptrdiff_t>(kColumns - column_, last - next));
        std::uint16_t* cell = &cells_[static_cast<std::size_t>(row_ * kColumns + column_)];
        // Two cells at a time: this runs for every character the programs show.
        const std::uint32_t pairAttribute = attribute | (std::uint32_t{attribute} << 16);
        int left = count;
        for (; left >= 2; left -= 2, cell += 2, next += 2) {
            // The low half is the cell at the lower address, which relies on little-endian
            // storage. "AB" in attribute 0x07 gives 0x07420741.
            const std::uint32_t pair = (next[0] | (std::uint32_t{next[1]} << 16)) | pairAttribute;
            std::memcpy(cell, &pair, sizeof pair);
        }
        if (left == 1) {
            *cell = static_cast<std::uint16_t>(*next++ | attribute);
        }
        column_ += count;
        if (column_ == kColumns) {
            // Column 80 would lie outside the row, so the cursor stays on the last cell and the
            // flag records that the row is full.
            column_ = kColumns - 1;
            wrapPending_ = true;
        }
    }
    changed(firstRow, lastRow);
    return end;
}

void CellTerminal::control(std::uint8_t byte) {
    switch (byte) {
        case '\r':
            column_ = 0;
            wrapPending_ = false;
            break;
        case '\n':
            lineFeed();
            if (newLineMode_) {
                column_ = 0;
            }
            break;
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
            // From column 3 to 8, from 8 to 16; from 75 the stop would be 80, so the cursor ends
            // at 79.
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
    // Set first, so any byte other than "[" ends the escape here.
    state_ = State::kText;
    switch (byte) {
        case '[':
            state_ = State::kSequence;
            parameterLength_ = 0;
            break;
        case '7':
            saveCursor();
            break;
        case '8':
            restoreCursor();
            break;
        default:
            break;
    }
}

// The position and the pen, as a sequence saves them and another puts them back.
void CellTerminal::saveCursor() {
    saved_ = Saved{row_, column_, pen_};
}

void CellTerminal::restoreCursor() {
    // The pending wrap is not saved; moveTo clears it.
    pen_ = saved_.pen;
    penChanged();
    moveTo(saved_.row, saved_.column);
}

// The parameters of the sequence just ended, split at ";": a number, or
// kMissing for an empty one or one that holds anything but digits.
void CellTerminal::parseParameters() {
    parameterCount_ = 0;
    int value = 0;
    bool digits = false;
    bool valid = true;
    // Runs one step past the last byte so that the final parameter is closed like the others.
    // "12;;5x" gives 12, missing, missing; 64 semicolons give 65 values, the size of the array.
    for (std::size_t i = 0; i <= parameterLength_; ++i) {
        if (i == parameterLength_ || parameters_[i] == ';') {
            values_[parameterCount_++] = digits && valid ? value : kMissing;
            value = 0;
            digits = false;
            valid = true;
            continue;
        }
        const char c = parameters_[i];
        if (c < '0' || c > '9') {
            valid = false;
        } else {
            // The cap keeps a long row of digits from overflowing the int.
            value = std::min(value * 10 + (c - '0'), 9999);
            digits = true;
        }
    }
}

int CellTerminal::parameter(std::size_t index, int fallback) const {
    return index < parameterCount_ && values_[index] != kMissing ? values_[index] : fallback;
}

void CellTerminal::sequence(std::uint8_t final) {
    // Private sequences (ESC [ ? 25 l and the like) change nothing here.
    if (parameterLength_ > 0 && (parameters_[0] < '0' || parameters_[0] > ';')) {
        return;
    }
    parseParameters();
    // A count of 0 acts as 1.
    const int count = std::max(parameter(0, 1), 1);
    switch (final) {
        case 'H':
        case 'f':
            moveTo(std::max(parameter(0, 1), 1) - 1, std::max(parameter(1, 1), 1) - 1);
            break;
        case 'A':
            // From inside or below the scroll region the cursor stops at its top row; from above
            // it, at row 0. With the top at row 2, ten up from row 4 ends at 2.
            moveTo(std::max(row_ - count, row_ >= top_ ? top_ : 0), column_);
            break;
        case 'B':
            // The mirror case: a cursor already below the region may go down to the last row.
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
            // A sequence whose parameters are not numbers and ";" is none.
            if (applySgr(pen_, std::string_view(parameters_.data(), parameterLength_), normal_)) {
                penChanged();
            }
            break;
        case 'r': {
            const int top = std::max(parameter(0, 1), 1) - 1;
            const int bottom = std::min(std::max(parameter(1, kRows), 1), kRows) - 1;
            // A region needs at least two rows. "2;24" gives rows 1 to 23; "10;5" gives 9 and 4
            // and is ignored, cursor included.
            if (top < bottom) {
                top_ = top;
                bottom_ = bottom;
                moveTo(0, 0);
            }
            break;
        }
        case 's':
            saveCursor();
            break;
        case 'u':
            restoreCursor();
            break;
        default:
            break;
    }
}

void CellTerminal::lineFeed() {
    wrapPending_ = false;
    // Only the region's bottom row scrolls. Below the region the cursor moves down to the last row
    // and then stays there.
    if (row_ == bottom_) {
        scrollUp();
    } else if (row_ < kRows - 1) {
        ++row_;
    }
}

void CellTerminal::scrollUp() {
    const auto first = cells_.begin() + top_ * kColumns;
    const auto end = cells_.begin() + (bottom_ + 1) * kColumns;
    // Source and destination overlap; a forward copy is right because the rows move to lower
    // addresses.
    std::copy(first + kColumns, end, first);
    std::fill(end - kColumns, end, blank());
    changed(top_, bottom_);
}

// Both ends are included and the cells run in reading order, so rows between the two are erased
// whole.
void CellTerminal::erase(int fromRow, int fromColumn, int toRow, int toColumn) {
    const auto first = cells_.begin() + fromRow * kColumns + fromColumn;
    const auto last = cells_.begin() + toRow * kColumns + toColumn;
    std::fill(first, last + 1, blank());
    changed(fromRow, toRow);
}

// One range covers everything: changes in rows 3 and 20 are reported as 3 to 20.
void CellTerminal::changed(int first, int last) {
    if (changedRows_) {
        first = std::min(first, changedRows_->first);
        last = std::max(last, changedRows_->second);
    }
    changedRows_ = std::pair(first, last);
}

void CellTerminal::penChanged() {
    attribute_ = pcAttributeOf(shownColours(pen_));
}

std::uint16_t CellTerminal::blank() const {
    // A space in attribute 0x17 is 0x1720, so erased cells take the pen's current background.
    return static_cast<std::uint16_t>(' ' | (attribute_ << 8));
}

// Callers may pass sums that leave the grid in either direction; the clamp brings them to its
// edge.
void CellTerminal::moveTo(int row, int column) {
    row_ = std::clamp(row, 0, kRows - 1);
    column_ = std::clamp(column, 0, kColumns - 1);
    wrapPending_ = false;
}

}  // namespace zavi
