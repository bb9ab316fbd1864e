// The terminal sequences of PC colour attributes: the screen colours the
// programs think in, as an ANSI terminal is told them.
#include "platform/ansi.h"

#include <gtest/gtest.h>

namespace zavi {
namespace {

TEST(AnsiTest, PcAttributesBecomeForegroundBackgroundAndBlink) {
    EXPECT_EQ(ansi::pcAttribute(std::nullopt), "\033[0m");
    EXPECT_EQ(ansi::pcAttribute(0x1F), "\033[0;97;44m");
    EXPECT_EQ(ansi::pcAttribute(0x47), "\033[0;37;41m");
    EXPECT_EQ(ansi::pcAttribute(0x4B), "\033[0;96;41m");
    EXPECT_EQ(ansi::pcAttribute(0xCF), "\033[0;97;41;5m");
    EXPECT_EQ(ansi::pcAttribute(0x06), "\033[0;33;40m");
}

}  // namespace
}  // namespace zavi
