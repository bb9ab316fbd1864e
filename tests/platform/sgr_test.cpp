// SGR sequences as a terminal applies them, one after another (the DOS
// console's cell grid and the web page's colours alike), and what their
// states show.
#include "platform/sgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zavi {
namespace {

TEST(Sgr, SequencesChangeWhatTheyNameAndTheRestHolds) {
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

TEST(Sgr, ATextThatIsNoSgrSequenceChangesNothing) {
    for (const char* code : {" ", "1;3a", "1:33", "?25", "1;33 "}) {
        SgrState state;
        ASSERT_TRUE(applySgr(state, "1;36"));
        EXPECT_FALSE(applySgr(state, code)) << "[" << code << "]";
        EXPECT_EQ(shownColours(state), (ShownColours{11, 0, false})) << "[" << code << "]";
    }
}

TEST(Sgr, ResetsReturnToTheNormalState) {
    struct Case {
        std::uint8_t normal;  // the console's normal attribute, where the state starts
        std::vector<std::string> codes;
        ShownColours shown;
    };
    const Case cases[] = {
        {0x9E, {}, {14, 1, true}},  // yellow on blue, blinking
        {0x9E, {"31;42", "0"}, {14, 1, true}},
        {0x9E, {"31;42", "39"}, {14, 2, true}},
        {0x9E, {"31;42", "49"}, {4, 1, true}},
        {0x07, {"102;96"}, {11, 2, false}},    // 100 to 107: the PC's eight backgrounds
        {0x07, {"93", "22"}, {14, 0, false}},  // 90 to 97 stay bright, whatever 22 says
        {0x07, {"1;33", "22"}, {6, 0, false}},
    };
    for (const Case& c : cases) {
        const SgrState normal = sgrStateOf(c.normal);
        EXPECT_EQ(pcAttributeOf(shownColours(normal)), c.normal);
        SgrState state = normal;
        std::string trace;
        for (const std::string& code : c.codes) {
            trace += "[" + code + "]";
            EXPECT_TRUE(applySgr(state, code, normal)) << trace;
        }
        EXPECT_EQ(shownColours(state), c.shown) << trace;
    }
}

}  // namespace
}  // namespace zavi
