/*
 * Keeps a terminal's colour state across SGR sequences and works out what a cell then shows.
 * applySgr changes the state number by number, shownColours settles reverse, brightness and
 * concealment, and pcAttributeOf packs the outcome into a byte. The state holds the colours as
 * they were set, so that switching an effect off brings them back.
 */
#include "platform/sgr.h"

#include "platform/ansi.h"

namespace zavi {

namespace {

constexpr int kBrightBit = 8;
// Large numbers mean nothing here; keeping them below this only keeps the
// arithmetic in range.
constexpr int kLargestNumber = 9999;

bool isSgrText(std::string_view parameters) {
    for (char c : parameters) {
        if (c != ';' && (c < '0' || c > '9')) {
            return false;
        }
    }
    return true;
}

void applyNumber(SgrState& state, int number, const SgrState& normal) {
    if (number == 0) {
        state = normal;
    } else if (number == 1) {
        state.bright = true;
    } else if (number == 5 || number == 6) {
        state.blink = true;
    } else if (number == 7) {
        state.reverse = true;
    } else if (number == 8) {
        state.concealed = true;
    } else if (number == 22) {
        state.bright = false;
    } else if (number == 25) {
        state.blink = false;
    } else if (number == 27) {
        state.reverse = false;
    } else if (number == 28) {
        state.concealed = false;
    } else if (number >= 30 && number <= 37) {
        state.foreground = ansi::pcColourOfAnsi(number - 30);
    } else if (number == 39) {
        state.foreground = normal.foreground;
    } else if (number >= 40 && number <= 47) {
        state.background = ansi::pcColourOfAnsi(number - 40);
    } else if (number == 49) {
        state.background = normal.background;
    } else if (number >= 90 && number <= 97) {
        // The bright bit goes into the colour itself, not into state.bright, so a later 22 leaves
        // it set.
        state.foreground = kBrightBit | ansi::pcColourOfAnsi(number - 90);
    } else if (number >= 100 && number <= 107) {
        state.background = ansi::pcColourOfAnsi(number - 100);
    }
}

}  // namespace

// 0x9E gives foreground 14, background 1 and blink. Intensity stays within the foreground number,
// and bright remains false.
SgrState sgrStateOf(std::uint8_t attribute) {
    SgrState state;
    state.foreground = attribute & 0x0F;
    state.background = (attribute >> 4) & 0x07;
    state.blink = (attribute & 0x80) != 0;
    return state;
}

bool applySgr(SgrState& state, std::string_view parameters, const SgrState& normal) {
    // The whole text is checked before any number is applied, so a bad one cannot leave the state
    // half changed.
    if (!isSgrText(parameters)) {
        return false;
    }
    // Every parameter in turn; an empty one, like none at all, is 0.
    int number = 0;
    // In "1;33" the separator applies 1 and the call after the loop applies 33. "1;" therefore
    // ends with a 0, which resets everything.
    for (char c : parameters) {
        if (c == ';') {
            applyNumber(state, number, normal);
            number = 0;
        } else if (number < kLargestNumber) {
            // The limit is tested before the multiplication, so number reaches 99989 at most;
            // further digits are dropped.
            number = number * 10 + (c - '0');
        }
    }
    applyNumber(state, number, normal);
    return true;
}

ShownColours shownColours(const SgrState& state) {
    int foreground = state.reverse ? state.background : state.foreground;
    // A reversed foreground may be 8 to 15, but a background has three bits: 12 becomes 4.
    const int background = (state.reverse ? state.foreground : state.background) & 0x07;
    if (state.bright) {
        foreground |= kBrightBit;
    }
    // This comes after brightness, which would otherwise make concealed text readable.
    if (state.concealed) {
        foreground = background;
    }
    return ShownColours{foreground, background, state.blink};
}

std::uint8_t pcAttributeOf(const ShownColours& shown) {
    return static_cast<std::uint8_t>((shown.blink ? 0x80 : 0) | (shown.background << 4) |
                                     (shown.foreground & 0x0F));
}

}  // namespace zavi
