/*
 * Builds the expected configuration lines and prepares the platform double for a setup session.
 */
#include "support/setup_files.h"

#include <algorithm>
#include <filesystem>

#include "support/test_files.h"

namespace zavi::testing {

std::vector<std::string> withDefaultColours(std::vector<std::string> lines) {
    // The insertion point is held within the list: with three lines the colours go at the end, not
    // past it.
    const auto colours =
        lines.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, lines.size()));
    lines.insert(colours, kDefaultColourLines.begin(), kDefaultColourLines.end());
    return lines;
}

void installGenerator(FakePlatform& fake, const std::string& directory) {
    fake.utf8 = false;
    fake.writeFile(directory + "/zavi", "#!/bin/sh\n");
    std::filesystem::permissions(fake.root() / directory / "zavi",
                                 std::filesystem::perms::owner_all);
    fake.env["PATH"] = fake.path(directory);
}

}  // namespace zavi::testing
