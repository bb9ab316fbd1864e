// SGR sequences as a terminal applies them, one after another, and the VGA
// colours that their states show.
#include "web/vga_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zavi {
namespace {

TEST(VgaColours, SequencesChangeWhatTheyNameAndTheRestHolds) {
    struct Case {
        std::vector<std::string> codes;  // applied in order, from the terminal's own colours
        ShownColours shown;
    };
    const Case cases[] = {
        {{"1;33"}, {14, 0, false}},
        {{"1;34", "33"}, {14, 0, false}},  // brightness holds until something clears it
        {{"1;34", "22;33"}, {6, 0, false}},
        {{"1;36", "0"}, {7, 0, false}},
        {{"1;36", ""}, {7, 0, false}},       // an empty sequence resets, as 0 does
        {{"1;36", "1;;33"}, {6, 0, false}},  // so does an empty parameter
        {{"1;31;5"}, {12, 0, true}},
        {{"5;31", "25"}, {4, 0, false}},
        {{"44;37"}, {7, 1, false}},
        {{"44", "49;39"}, {7, 0, false}},
        {{"1;33;44", "7"}, {9, 6, false}},  // reverse: the colours swap, brightness stays in front
        {{"7", "27"}, {7, 0, false}},
        {{"32;42", "8"}, {2, 2, false}},  // concealed: the text takes the background's colour
        {{"8", "28"}, {7, 0, false}},
        {{"96"}, {11, 0, false}},
        {{"1;99"}, {15, 0, false}},  // an unknown number is ignored, the rest applies
        {{"30;40"}, {0, 0, false}},
    };
    for (const Case& c : cases) {
        SgrState state;
        std::string trace;
        for (const std::string& code : c.codes) {
            trace += "[" + code + "]";
            EXPECT_TRUE(applySgr(state, code)) << trace;
        }
        EXPECT_EQ(shownColours(state), c.shown) << trace;
    }
}

TEST(VgaColours, ATextThatIsNoSgrSequenceChangesNothing) {
    for (const char* code : {" ", "1;3a", "1:33", "?25", "1;33 "}) {
        SgrState state;
        ASSERT_TRUE(applySgr(state, "1;36"));
        EXPECT_FALSE(applySgr(state, code)) << "[" << code << "]";
        EXPECT_EQ(shownColours(state), (ShownColours{11, 0, false})) << "[" << code << "]";
    }
}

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
