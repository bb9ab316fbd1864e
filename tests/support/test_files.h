// Files on real disk for the tests that run the programs: reading and writing
// them whole, their CR LF lines, the texts their expectations are built from,
// and copies of the programs this build makes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavi::testing {

// The bytes of the file; nothing when it cannot be opened.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// Writes `bytes` as the whole file, making the directories above it first.
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The lines of a file, each with its CR LF; a last line without one as it stands.
std::vector<std::string> linesOf(const std::string& bytes);

// Lines joined with CR LF, each one ended, as the programs write text files.
std::string fileLines(const std::vector<std::string>& lines);

// The nine colour lines of a configuration that holds the default colours.
inline const std::vector<std::string> kDefaultColourLines = {"1;33", "1;34", "1;37", "1;36", "1;36",
                                                             "1;36", "1;33", "1;36", "1;36"};

// `text` written `count` times.
std::string repeat(std::string_view text, int count);

// The text with every "\n" made CR LF, as the programs end their lines in
// files and on the console.
std::string crlf(std::string_view text);

// The last component of a path: what follows its last "/" or "\".
std::string fileName(std::string_view path);

// The names in a directory ("." and ".." left out).
std::set<std::string> namesIn(const std::filesystem::path& directory);

// The names in a directory with the bytes of each (an empty text for what
// cannot be read, such as a directory).
std::map<std::string, std::string> filesIn(const std::filesystem::path& directory);

// The permission bits of a file (07777 of its mode, after symbolic links);
// nothing when it cannot be told.
std::optional<unsigned> modeOf(const std::filesystem::path& path);

// Copies `program` to `target`, replacing a file already there. Tests run a
// copy rather than the built file where the program finds ZAVI.CFG or writes
// its log beside its own path.
void installCopy(const std::filesystem::path& program, const std::filesystem::path& target);

// A directory for a test's own PATH, made at `directory`, holding a link to
// each of the system's `commands` (found in /usr/bin or /bin) and nothing
// else, so that a program the test starts finds those commands, but never a
// zavi installed on the machine.
std::filesystem::path commandDirectory(const std::filesystem::path& directory,
                                       const std::vector<std::string>& commands);

#ifdef ZAVI_BIN_DIR
// A program of this build (zavi, zavicfg), where the test binaries find it.
inline std::filesystem::path builtProgram(std::string_view name) {
    return std::filesystem::path(ZAVI_BIN_DIR) / name;
}
#endif

}  // namespace zavi::testing
