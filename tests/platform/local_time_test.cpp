// The local time of the POSIX platform carries its offset from universal
// time, for time stamps that say which time they are in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "platform/posix/posix_platform.h"
#include "support/child_process.h"

namespace zavi {
namespace {

TEST(LocalTime, CarriesTheOffsetOfTheTimeZone) {
    struct Case {
        const char* zone;
        int offset;
    };
    // POSIX zone texts name the offset the other way round: UTC-2 is two hours ahead.
    for (const Case& c : {Case{"UTC0", 0}, Case{"UTC-2", 120}, Case{"XYZ+5:30", -330}}) {
        SCOPED_TRACE(c.zone);
        testing::ChildOutcome outcome = testing::runInChild([&] {
            ::setenv("TZ", c.zone, 1);
            ::tzset();
            PosixPlatform platform;
            return platform.localTime().utcOffsetMinutes == c.offset ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

}  // namespace
}  // namespace zavi
