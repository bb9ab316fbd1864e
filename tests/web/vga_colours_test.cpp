// SGR sequences as a terminal applies them, one after another, and the VGA
// colours that their states show.
#include "web/vga_colours.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zavi
