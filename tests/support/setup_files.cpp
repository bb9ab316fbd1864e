#include "support/setup_files.h"

#include <algorithm>

#include "support/test_files.h"

namespace zavi::testing {

std::vector<std::string> withDefaultColours(std::vector<std::string> lines) {
    const auto colours =
        lines.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, lines.size()));
    lines.insert(colours, kDefaultColourLines.begin(), kDefaultColourLines.end());
    return lines;
}

}  // namespace zavi::testing
