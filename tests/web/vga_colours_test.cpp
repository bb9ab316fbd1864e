// The VGA colours that the states of SGR sequences show, and their contrast.
#include "web/vga_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zavi {
namespace {

TEST(VgaColours, ThePaletteIsTheVgaTextPalette) {
    EXPECT_EQ(vgaColourHex(0), "#000000");
    EXPECT_EQ(vgaColourHex(1), "#0000AA");
    EXPECT_EQ(vgaColourHex(6), "#AA5500");  // brown, not dark yellow
    EXPECT_EQ(vgaColourHex(7), "#AAAAAA");
    EXPECT_EQ(vgaColourHex(8), "#555555");
    EXPECT_EQ(vgaColourHex(11), "#55FFFF");
    EXPECT_EQ(vgaColourHex(14), "#FFFF55");
    EXPECT_EQ(vgaColourHex(15), "#FFFFFF");
}

TEST(VgaColours, ContrastWithBlackIsWcagsRatio) {
    EXPECT_DOUBLE_EQ(contrastWithBlack("#000000"), 1.0);
    EXPECT_DOUBLE_EQ(contrastWithBlack("#FFFFFF"), 21.0);
    EXPECT_NEAR(contrastWithBlack("#0000AA"), 1.58, 0.01);
    EXPECT_NEAR(contrastWithBlack("#AA5500"), 4.01, 0.01);
    EXPECT_NEAR(contrastWithBlack("#AAAAAA"), 9.04, 0.01);
}

// For more contrast, the colours below 4.5:1 on black (black, blue, red,
// magenta, brown, dark grey, light blue) are lightened just enough, each
// keeping its own strongest channels; the others stay.
TEST(VgaColours, ColoursBelowTheLeastTextContrastAreLiftedJustEnough) {
    const std::set<int> lifted = {0, 1, 4, 5, 6, 8, 9};
    for (int colour = 0; colour < kVgaColourCount; ++colour) {
        SCOPED_TRACE(colour);
        const std::string hex = liftedColourHex(colour);
        if (!lifted.contains(colour)) {
            EXPECT_EQ(hex, vgaColourHex(colour));
            EXPECT_GE(contrastWithBlack(vgaColourHex(colour)), kLeastTextContrast);
            continue;
        }
        EXPECT_LT(contrastWithBlack(vgaColourHex(colour)), kLeastTextContrast);
        EXPECT_GE(contrastWithBlack(hex), kLeastTextContrast);
        EXPECT_LT(contrastWithBlack(hex), kLeastTextContrast + 0.1);
        const std::string original(vgaColourHex(colour));
        for (std::size_t channel : {1u, 3u, 5u}) {
            for (std::size_t other : {1u, 3u, 5u}) {
                if (original.substr(channel, 2) > original.substr(other, 2)) {
                    EXPECT_GT(hex.substr(channel, 2), hex.substr(other, 2)) << hex;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zavi
