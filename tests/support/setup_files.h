// What the tests of the setup program lay out and expect: the lines of a
// configuration holding the default colours, and the generator laid out on
// the platform double.
#pragma once

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace zavi::testing {

// The lines of a configuration: the first four of `lines` (the two
// directories, the node count and the flags), the nine default colours, then
// the rest of `lines` (the node pairs).
std::vector<std::string> withDefaultColours(std::vector<std::string> lines);

// The double as a setup session starts from: the generator, a file `zavi`
// its owner may execute, in `directory` (below the root), which PATH names
// alone; and a terminal without UTF-8, so that what is shown is the code
// page 437 bytes themselves.
void installGenerator(FakePlatform& fake, const std::string& directory = "bbs");

}  // namespace zavi::testing
