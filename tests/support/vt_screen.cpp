/*
 * Wraps one libvterm terminal and translates between its view and the one tests use. Bytes enter
 * through feed(), which changes the emulator's state and may call the reply handler before it
 * returns. The queries then read that state afresh, with nothing cached here. The row texts and
 * contains() are built on text(), which is built on cell(), while the two attribute queries fill a
 * Cell and share pcAttributeOf(). Positions are 1-based outside and 0-based in libvterm, and the
 * conversion happens in cell() and the cursor getters.
 */
#include "support/vt_screen.h"

#include <vterm.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "platform/ansi.h"

namespace zavi::testing {

namespace {

// Picks the length by range and puts the high bits in the lead byte, then six bits in each
// following byte. U+00E9 takes two bytes, C3 A9; U+2500 takes three, E2 94 80.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The default flags must be tested first: libvterm sets them beside the colour's own type, so a
// default colour would otherwise be reported as an index or as RGB.
int colourOf(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return kDefaultColour;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        return colour.indexed.idx;
    }
    return kRgbColour;
}

}  // namespace

int pcColourOfAnsiIndex(int index) {
    if (index < 0 || index > 15) {
        return -1;
    }
    // Bit 3 means bright in both numberings, so it is carried over as it is, and the rest is
    // reordered: ANSI 12, bright blue, becomes PC 9.
    return (index & 8) | ansi::pcColourOfAnsi(index);
}

// Throwing here leaves nothing to free, as no terminal was made. The output callback keeps `this`,
// so the object must stay at its address, which the deleted copy operations ensure.
VtScreen::VtScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    if (vt_ == nullptr) {
        throw std::runtime_error("vterm_new failed for a " + std::to_string(rows) + " by " +
                                 std::to_string(columns) + " screen");
    }
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &VtScreen::onOutput, this);
    state_ = vterm_obtain_state(vt_);
    screen_ = vterm_obtain_screen(vt_);
    // The screen layer has to be reset before use; the 1 asks for a hard reset.
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    // Also releases screen_ and state_, which belong to the terminal.
    vterm_free(vt_);
}

void VtScreen::onOutput(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    if (self->replyHandler_) {
        self->replyHandler_(std::string_view(bytes, length));
    }
}

void VtScreen::setReplyHandler(std::function<void(std::string_view)> handler) {
    replyHandler_ = std::move(handler);
}

void VtScreen::feed(std::string_view bytes) {
    // libvterm takes everything it is given; a sequence cut at the end of one
    // call is completed by the next.
    while (!bytes.empty()) {
        std::size_t taken = vterm_input_write(vt_, bytes.data(), bytes.size());
        // Stops the loop from spinning forever if no byte is taken.
        if (taken == 0) {
            break;
        }
        bytes.remove_prefix(taken);
    }
}

void VtScreen::checkPosition(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
        throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                                std::to_string(column) + " of a " + std::to_string(rows_) + " by " +
                                std::to_string(columns_) + " screen");
    }
}

Cell VtScreen::cell(int row, int column) const {
    checkPosition(row, column);
    VTermScreenCell raw{};
    VTermPos pos{row - 1, column - 1};
    vterm_screen_get_cell(screen_, pos, &raw);
    Cell result;
    // A cell can hold a base character followed by combining ones. The list ends at a 0 or when
    // the array is full, so the bound is checked before the element is read.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
        if (raw.chars[i] == static_cast<std::uint32_t>(-1)) {
            break;  // the right half of a wide character
        }
        appendUtf8(result.text, raw.chars[i]);
    }
    result.foreground = colourOf(raw.fg, true);
    result.background = colourOf(raw.bg, false);
    result.bold = raw.attrs.bold != 0;
    result.blink = raw.attrs.blink != 0;
    result.reverse = raw.attrs.reverse != 0;
    return result;
}

// Both ends are checked before anything is read; `first` beyond `last` gives "". The right half of
// a wide character has empty text and so adds a blank after it.
std::string VtScreen::text(int row, int first, int last) const {
    checkPosition(row, first);
    checkPosition(row, last);
    std::string out;
    for (int column = first; column <= last; ++column) {
        Cell c = cell(row, column);
        out += c.text.empty() ? std::string(" ") : c.text;
    }
    return out;
}

std::string VtScreen::rowText(int row) const {
    std::string out = text(row, 1, columns_);
    std::size_t end = out.find_last_not_of(' ');
    // A row of blanks has no last non-blank, so it is erased from 0 and becomes "".
    out.erase(end == std::string::npos ? 0 : end + 1);
    return out;
}

std::string VtScreen::screenText() const {
    std::string out;
    for (int row = 1; row <= rows_; ++row) {
        out += rowText(row);
        out += '\n';
    }
    return out;
}

// Searches row by row, so text that wraps onto the next row is not found. Rows keep their full
// width here, so trailing blanks in `utf8` can match.
bool VtScreen::contains(std::string_view utf8) const {
    for (int row = 1; row <= rows_; ++row) {
        if (text(row, 1, columns_).find(utf8) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int VtScreen::pcAttribute(int row, int column) const {
    return pcAttributeOf(cell(row, column));
}

// Each query overwrites `value`, so its result is copied into `pen` before the next one.
int VtScreen::penPcAttribute() const {
    Cell pen;
    VTermValue value{};
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
    pen.foreground = colourOf(value.color, true);
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
    pen.background = colourOf(value.color, false);
    vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &value);
    pen.bold = value.boolean != 0;
    vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &value);
    pen.blink = value.boolean != 0;
    vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &value);
    pen.reverse = value.boolean != 0;
    return pcAttributeOf(pen);
}

int VtScreen::pcAttributeOf(const Cell& c) {
    // Default colours are replaced before the lookup, since kDefaultColour is negative and would
    // come back as -1, as kRgbColour and indices above 15 do.
    int foreground = c.foreground == kDefaultColour ? 7 : pcColourOfAnsiIndex(c.foreground);
    int background = c.background == kDefaultColour ? 0 : pcColourOfAnsiIndex(c.background);
    if (foreground < 0 || background < 0) {
        return -1;
    }
    if (c.bold) {
        foreground |= 8;
    }
    // Swapping comes after bold, so bold brightens the text colour and that bright colour then
    // moves to the background. Default colours reversed, 7 on 0, become 0 on 7, which is 0x70.
    if (c.reverse) {
        std::swap(foreground, background);
    }
    return foreground | (background << 4) | (c.blink ? 0x80 : 0);
}

int VtScreen::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row + 1;
}

int VtScreen::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col + 1;
}

}  // namespace zavi::testing
