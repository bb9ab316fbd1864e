// ZAVICFG.EXE on FreeDOS with SHARE against the Linux zavicfg, driven by the
// DOSBox tests' keys (tests/dos/setup_tables.h).
#include <gtest/gtest.h>

#include <string>

#include "dos/setup_tables.h"
#include "support/freedos.h"

namespace zavi::testing {
namespace {

class SetupFreeDosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(SetupFreeDosTest, WritesWhatTheLinuxSetupWritesForTheSameKeys) {
    expectWhatTheLinuxSetupWrites(freeDosMachine());
}

}  // namespace
}  // namespace zavi::testing
