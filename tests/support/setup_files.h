// What the tests of the setup program lay out and expect on disk: the lines
// of a configuration holding the default colours.
#pragma once

#include <string>
#include <vector>

namespace zavi::testing {

// The lines of a configuration: the first four of `lines` (the two
// directories, the node count and the flags), the nine default colours, then
// the rest of `lines` (the node pairs).
std::vector<std::string> withDefaultColours(std::vector<std::string> lines);

}  // namespace zavi::testing
