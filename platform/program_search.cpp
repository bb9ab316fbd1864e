/*
 * Builds the whole list of directories first, then tries each name in each one through
 * isExecutable and stops at the first hit, so a name given second but found in an early directory
 * beats one given first but found later.
 */
#include "platform/program_search.h"

#include <vector>

#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

std::optional<std::string> findProgram(Platform& platform,
                                       std::initializer_list<std::string_view> names) {
    // An unknown current directory becomes an empty string, which still takes the first place in
    // the list.
    const std::string current = platform.currentDirectory().value_or(std::string());
    std::vector<std::string> directories{current};
    if (std::optional<std::string> path = platform.environment("PATH")) {
        std::string_view rest = *path;
        for (;;) {
            const std::size_t separator = rest.find(pathListSeparator());
            const std::string_view entry = rest.substr(0, separator);
            // An empty entry stands for the current directory, searched first
            // anyway.
            if (!entry.empty()) {
                directories.push_back(isFullHostPath(entry) ? std::string(entry)
                                                            : joinHostPath(current, entry));
            }
            if (separator == std::string_view::npos) {
                break;
            }
            // The separator goes along with its entry; a PATH that ends in one leaves an empty
            // rest, which the next pass skips.
            rest.remove_prefix(separator + 1);
        }
    }
    for (const std::string& directory : directories) {
        for (std::string_view name : names) {
            std::string candidate = joinHostPath(directory, name);
            if (isExecutable(platform, candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

}  // namespace zavi
