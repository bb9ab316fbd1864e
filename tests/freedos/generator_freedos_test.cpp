// ZAVI.EXE on FreeDOS with SHARE against the Linux zavi on the DOSBox tests'
// boards (tests/dos/generator_tables.h): a real DOS kernel writes the same
// bytes as DOSBox does.
#include <gtest/gtest.h>

#include <string>

#include "dos/generator_tables.h"
#include "support/freedos.h"

namespace zavi::testing {
namespace {

class GeneratorFreeDosTest : public ::testing::TestWithParam<Group> {
  protected:
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_P(GeneratorFreeDosTest, WritesWhatTheLinuxGeneratorWrites) {
    expectWhatTheLinuxGeneratorWrites(GetParam(), freeDosMachine());
}

INSTANTIATE_TEST_SUITE_P(Boards, GeneratorFreeDosTest, ::testing::ValuesIn(generatorGroups()),
                         [](const ::testing::TestParamInfo<Group>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace zavi::testing
