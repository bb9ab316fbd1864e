/*
 * Moves whole files between disk and strings in binary mode, so that CR LF pairs reach a
 * comparison unchanged, and builds the texts they are compared with. filesIn() reads through
 * readFileBytes(); linesOf() undoes fileLines() as long as no line holds a CR LF of its own. The
 * functions share no state. readFileBytes() and modeOf() answer a failure with nothing, while the
 * std::filesystem calls used for directories, copies and links throw.
 */
#include "support/test_files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zavi::testing {

namespace fs = std::filesystem;

std::optional<std::string> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFileBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        // The step past the match keeps the CR LF with its line: "a\r\nb" gives end 1 + 2 = 3 and
        // "a\r\n", then no match, end 4 and "b". A lone "\n" does not split.
        end = end == std::string::npos ? bytes.size() : end + 2;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string fileLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

std::string repeat(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

std::string crlf(std::string_view text) {
    std::string result;
    for (char c : text) {
        // A CR already there is not looked for, so "\r\n" would become "\r\r\n"; pass text with
        // bare "\n".
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

std::string fileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    // A path ending in a separator gives an empty name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::map<std::string, std::string> filesIn(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] = readFileBytes(entry.path()).value_or("");
    }
    return files;
}

std::optional<unsigned> modeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<unsigned>(info.st_mode & 07777);
}

void installCopy(const fs::path& program, const fs::path& target) {
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
}

fs::path commandDirectory(const fs::path& directory, const std::vector<std::string>& commands) {
    fs::create_directories(directory);
    for (const std::string& command : commands) {
        const fs::path found =
            fs::exists("/usr/bin/" + command) ? "/usr/bin/" + command : "/bin/" + command;
        if (!fs::exists(found)) {
            throw std::runtime_error("the system has no command " + command);
        }
        // Throws when the name is already in the directory, so name a command once and start with
        // a directory that lacks it.
        fs::create_symlink(found, directory / command);
    }
    return directory;
}

}  // namespace zavi::testing
