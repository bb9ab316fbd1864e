// ZAVICFG.EXE in DOSBox against the Linux zavicfg, driven by the same keys
// from a file (setup_tables.h).
#include <gtest/gtest.h>

#include <string>

#include "dos/setup_tables.h"
#include "support/dosbox.h"

namespace zavi::testing {
namespace {

class SetupDosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(SetupDosTest, WritesWhatTheLinuxSetupWritesForTheSameKeys) {
    expectWhatTheLinuxSetupWrites(dosBoxMachine());
}

}  // namespace
}  // namespace zavi::testing
