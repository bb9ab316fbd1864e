/*
 * Turns the parameters of SGR sequences into a terminal state, that state into palette colours,
 * and those colours into hex text, lightened where more contrast with black is wanted. The caller
 * owns the state and passes it to applySgr once for each sequence, in the order of the text, since
 * a sequence builds on what the earlier ones left. shownColours then derives the look of a cell
 * without changing the state.
 */
#include "web/vga_colours.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/ansi.h"

namespace zavi {

namespace {

constexpr std::array<std::string_view, kVgaColourCount> kVgaPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr int kBrightBit = 8;

// The parameters as numbers, an empty one as 0; nothing when the text holds
// anything but digits and ";".
std::optional<std::vector<int>> sgrNumbers(std::string_view parameters) {
    // The list starts with one 0 and each ";" adds another, so "" gives {0}, "1;33" gives {1, 33}
    // and "1;" gives {1, 0}, which ends in a reset.
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            // Large numbers mean nothing here; keeping them below 10000 only
            // keeps the arithmetic in range.
            int& number = numbers.back();
            number = number >= 1000 ? number : number * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

}  // namespace

std::string_view vgaColourHex(int colour) {
    // at() throws std::out_of_range for a colour outside 0 to 15; a negative one becomes a huge
    // index through the cast and is caught as well.
    return kVgaPalette.at(static_cast<std::size_t>(colour));
}

namespace {

struct Rgb {
    int red, green, blue;
};

Rgb rgbOf(std::string_view hex) {
    auto channel = [&](std::size_t at) {
        return std::stoi(std::string(hex.substr(at, 2)), nullptr, 16);
    };
    return Rgb{channel(1), channel(3), channel(5)};
}

std::string hexOf(const Rgb& rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
    return text;
}

double contrastWithBlack(const Rgb& rgb) {
    auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(rgb.red) + 0.7152 * linear(rgb.green) + 0.0722 * linear(rgb.blue);
    return (luminance + 0.05) / 0.05;
}

}  // namespace

double contrastWithBlack(std::string_view hex) {
    return contrastWithBlack(rgbOf(hex));
}

std::string liftedColourHex(int colour) {
    const Rgb rgb = rgbOf(vgaColourHex(colour));
    // In 256 steps from the colour to white, the first that is enough.
    for (int step = 0; step <= 256; ++step) {
        // Adding 128 before the division rounds to the nearest value. Step 0 leaves the colour as
        // it is; step 256 gives white, whose contrast of 21 is enough. Black stops at step 117 as
        // #757575, with a contrast of about 4.56.
        auto toward = [&](int channel) { return channel + ((255 - channel) * step + 128) / 256; };
        const Rgb lifted{toward(rgb.red), toward(rgb.green), toward(rgb.blue)};
        if (contrastWithBlack(lifted) >= kLeastTextContrast) {
            return hexOf(lifted);
        }
    }
    return hexOf(Rgb{255, 255, 255});
}

bool applySgr(SgrState& state, std::string_view parameters) {
    // The whole text is read before any of it is applied, so one refused at its last character has
    // changed nothing.
    const std::optional<std::vector<int>> numbers = sgrNumbers(parameters);
    if (!numbers) {
        return false;
    }
    for (int number : *numbers) {
        if (number == 0) {
            state = SgrState{};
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
            // ANSI counts red as 1 and blue as 4, the VGA palette the other way round, so the
            // number is converted. Brightness stays as it was: 32 after 91 gives bright green.
            state.foreground = ansi::pcColourOfAnsi(number - 30);
        } else if (number == 39) {
            state.foreground = kDefaultForeground;
        } else if (number >= 40 && number <= 47) {
            state.background = ansi::pcColourOfAnsi(number - 40);
        } else if (number == 49) {
            state.background = kDefaultBackground;
        } else if (number >= 90 && number <= 97) {
            state.foreground = ansi::pcColourOfAnsi(number - 90);
            state.bright = true;
        }
    }
    return true;
}

ShownColours shownColours(const SgrState& state) {
    int foreground = state.reverse ? state.background : state.foreground;
    const int background = state.reverse ? state.foreground : state.background;
    // Brightness comes after the swap, so the default colours with reverse and bright give 8 on 7.
    // Concealment has to follow both: applied before brightness, it would leave bright text
    // readable as 8 on 0.
    if (state.bright) {
        foreground |= kBrightBit;
    }
    if (state.concealed) {
        foreground = background;
    }
    return ShownColours{foreground, background, state.blink};
}

}  // namespace zavi
