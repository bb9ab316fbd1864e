#include "support/screen_checks.h"

namespace zavi::testing {

::testing::AssertionResult rowAttribute(const VtScreen& screen, int row, int first, int last,
                                        int attribute) {
    for (int column = first; column <= last; ++column) {
        int shown = screen.pcAttribute(row, column);
        if (shown != attribute) {
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << column << " shows attribute 0x" << std::hex
                   << shown << ", expected 0x" << attribute << " for columns " << std::dec << first
                   << " to " << last;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zavi::testing
