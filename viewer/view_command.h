// The command line of zavi-view: zavi-view [OPTION]... FILE
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zavi {

inline constexpr int kViewShown = 0;
inline constexpr int kViewFileUnreadable = 1;
inline constexpr int kViewUsageError = 2;

// Runs zavi-view with `arguments` (without the program name) and returns its
// exit code. The help and version texts go to standard output, what went
// wrong to standard error.
int runViewer(Platform& platform, const std::vector<std::string>& arguments);

}  // namespace zavi
