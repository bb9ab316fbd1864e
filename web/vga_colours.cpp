/*
 * Gives palette colours as hex text and measures or raises their contrast with black.
 * liftedColourHex parses a palette entry into channels, tries ever lighter mixes and writes the
 * first sufficient one back as hex; both forms of contrastWithBlack share one calculation.
 */
#include "web/vga_colours.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace zavi {

namespace {

constexpr std::array<std::string_view, kVgaColourCount> kVgaPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

}  // namespace

std::string_view vgaColourHex(int colour) {
    // at() throws for a number outside 0 to 15; a negative one becomes a huge index and throws
    // too.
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
    // Exactly seven characters and the null, so each channel must stay within 0 to 255.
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
        // Adding 128 rounds to the nearest: channel 0 at step 128 gives (32640 + 128) / 256 = 128.
        // Step 0 leaves the colour as it is, step 256 gives 255.
        auto toward = [&](int channel) { return channel + ((255 - channel) * step + 128) / 256; };
        const Rgb lifted{toward(rgb.red), toward(rgb.green), toward(rgb.blue)};
        if (contrastWithBlack(lifted) >= kLeastTextContrast) {
            return hexOf(lifted);
        }
    }
    return hexOf(Rgb{255, 255, 255});
}

}  // namespace zavi
