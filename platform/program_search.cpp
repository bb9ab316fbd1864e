#include "platform/program_search.h"

#include <vector>

#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

std::optional<std::string> findProgram(Platform& platform,
                                       std::initializer_list<std::string_view> names) {
    const ProgramSearchRule rule = programSearchRule();
    const std::string current = platform.currentDirectory().value_or(std::string());
    std::vector<std::string> directories;
    if (rule.currentDirectoryFirst) {
        directories.push_back(current);
    }
    const std::string path = platform.environment("PATH").value_or(rule.unsetPath);
    // Each entry, an empty text being one empty entry.
    for (std::string_view rest = path;;) {
        const std::size_t separator = rest.find(rule.separator);
        const std::string_view entry = rest.substr(0, separator);
        if (isFullHostPath(entry)) {
            directories.emplace_back(entry);
        } else if (!entry.empty() || !rule.currentDirectoryFirst) {
            // The current directory (an empty entry) or a directory in it;
            // on DOS the current directory was searched first anyway.
            directories.push_back(joinHostPath(current, entry));
        }
        if (separator == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(separator + 1);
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
