// Where a control sequence of a bulletin ends, as the viewer and the web
// page both read it.
#include "common/bulletin_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace zavi {
namespace {

// The end is the index of the byte that stopped the scan: in "1;33mA" the parameters fill 0 to 3,
// so it is 4, the m.
TEST(SequenceScan, ParametersThenIntermediatesUpToTheByteThatEndsThem) {
    struct Case {
        std::string name;
        std::string bytes;  // after ESC [
        std::string parameters;
        std::string intermediates;
        std::size_t end;
    };
    // When the text runs out, the end is its length: 3 for "1;3", 0 for no text. "KA" gives 0 as
    // well, so 0 alone does not tell a final byte from a missing one.
    const Case cases[] = {
        {"a colour", "1;33mA", "1;33", "", 4},
        {"no parameters", "KA", "", "", 0},
        {"private parameters", "?25l", "?25", "", 3},
        {"an intermediate", "1 q", "1", " ", 2},
        {"a parameter after an intermediate ends it", "1$2m", "1", "$", 2},
        {"a control byte ends it", "1;\x01m", "1;", "", 2},
        {"the text ends first", "1;3", "1;3", "", 3},
        {"nothing at all", "", "", "", 0},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, which the shared expectations below could not.
        SCOPED_TRACE(c.name);
        const SequenceScan scan = scanSequence(c.bytes);
        EXPECT_EQ(scan.parameters, c.parameters);
        EXPECT_EQ(scan.intermediates, c.intermediates);
        EXPECT_EQ(scan.end, c.end);
    }
}

// The edges of each kind of byte.
TEST(SequenceScan, EachByteHasItsPlace) {
    EXPECT_EQ(sequenceByte('0', false), SequenceByte::kParameter);
    EXPECT_EQ(sequenceByte('?', false), SequenceByte::kParameter);
    // The flag stands for an intermediate already seen: a digit no longer counts then, which is
    // why "1$2m" stops at 2.
    EXPECT_EQ(sequenceByte('0', true), SequenceByte::kOther);
    EXPECT_EQ(sequenceByte(' ', false), SequenceByte::kIntermediate);
    EXPECT_EQ(sequenceByte('/', true), SequenceByte::kIntermediate);
    EXPECT_EQ(sequenceByte('@', false), SequenceByte::kFinal);
    EXPECT_EQ(sequenceByte('~', true), SequenceByte::kFinal);
    // 0x7F lies just past '~', the last final byte, and 0x80 is negative where char is signed.
    for (const char other : {'\x1B', '\x7F', '\x10', '\x80'}) {
        EXPECT_EQ(sequenceByte(other, false), SequenceByte::kOther) << static_cast<int>(other);
    }
}

}  // namespace
}  // namespace zavi
