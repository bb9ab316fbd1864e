// Checks on a screen read back through VtScreen.
#pragma once

#include <gtest/gtest.h>

#include "support/vt_screen.h"

namespace zavi::testing {

// Columns first..last of a row all show `attribute`; the first one that does
// not is named.
::testing::AssertionResult rowAttribute(const VtScreen& screen, int row, int first, int last,
                                        int attribute);

}  // namespace zavi::testing
