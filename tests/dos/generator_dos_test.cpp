// ZAVI.EXE in DOSBox against the Linux zavi on the same boards
// (generator_tables.h).
#include <gtest/gtest.h>

#include <string>

#include "dos/generator_tables.h"
#include "support/dosbox.h"

namespace zavi::testing {
namespace {

class GeneratorDosTest : public ::testing::TestWithParam<Group> {
  protected:
    // A skip here ends the test before its body, so neither the Linux programs nor DOSBox are
    // started.
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_P(GeneratorDosTest, WritesWhatTheLinuxGeneratorWrites) {
    expectWhatTheLinuxGeneratorWrites(GetParam(), dosBoxMachine());
}

// Each group runs as one test, named after the group; gtest takes only letters, digits and
// underscores in these names and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Boards, GeneratorDosTest, ::testing::ValuesIn(generatorGroups()),
                         [](const ::testing::TestParamInfo<Group>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace zavi::testing
