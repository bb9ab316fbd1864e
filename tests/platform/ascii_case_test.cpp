// The letter case of ASCII letters, the only one the programs change or ignore.
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace zavi {
namespace {

TEST(UpperCaseTest, ChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(upperCase("c:\\bbs\\work\x81z"), "C:\\BBS\\WORK\x81Z");
}

TEST(UpperCaseTest, SameIgnoringCaseTellsOnlyAsciiLettersAlike) {
    EXPECT_TRUE(sameIgnoringCase("Zavi.Cfg", "ZAVI.CFG"));
    EXPECT_TRUE(sameIgnoringCase("", ""));
    EXPECT_FALSE(sameIgnoringCase("ZAVI.CF", "ZAVI.CFG"));
    EXPECT_FALSE(sameIgnoringCase("\x81", "\x9A"));  // u and U with diaeresis in code page 437
    EXPECT_FALSE(sameIgnoringCase("[", "{"));        // 0x5B and 0x7B differ by the case bit alone
}

}  // namespace
}  // namespace zavi
