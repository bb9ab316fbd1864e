// The example systemd unit for zavi-web (docs/examples/zavi-web.service):
// the exposure `systemd-analyze security` gives it, and zavi-web run as the
// unit runs it, within what the unit's restrictions leave it, still writing
// the page and the document, pass after pass. No systemd runs the tests, so
// the restrictions are put in place by the tools that make the same ones:
// another user than root, with no capabilities and no new privileges
// (setpriv), no network (unshare), and every system call that the unit's
// SystemCallFilter does not let through failing with EPERM, as the unit's
// SystemCallErrorNumber makes it fail (strace's fault injection, which also
// records every call). The record then shows the rest: no socket made
// (RestrictAddressFamilies=none), no memory both writable and executable
// (MemoryDenyWriteExecute), and nothing written outside ReadWritePaths
// (ProtectSystem=strict).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/other_user.h"
#include "support/program_run.h"
#include "support/sanitizers.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

fs::path unitFile() {
    return fs::path(ZAVI_SOURCE_DIR) / "docs/examples/zavi-web.service";
}

// The unit's settings, in their order: each "Name=value" line.
std::vector<std::pair<std::string, std::string>> unitSettings() {
    std::vector<std::pair<std::string, std::string>> settings;
    std::istringstream lines(readFileBytes(unitFile()).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (!line.empty() && line.front() != '#' && line.front() != '[' &&
            equals != std::string::npos) {
            settings.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return settings;
}

std::vector<std::string> valuesOf(const std::string& name) {
    std::vector<std::string> values;
    for (const auto& [setting, value] : unitSettings()) {
        if (setting == name) {
            values.push_back(value);
        }
    }
    return values;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

TEST(ExampleUnit, ItsExposureIsAtMostTwo) {
    if (!programOnPath("systemd-analyze")) {
        GTEST_SKIP() << "no systemd-analyze here (Debian's package systemd)";
    }
    ScratchDirectory scratch("zavi-unit-");
    const fs::path unit = scratch.path() / "zavi-web.service";
    fs::copy_file(unitFile(), unit);
    const ProgramOutcome analysed = runProgram(
        ProgramRun{{"systemd-analyze", "security", "--offline=true", "--no-pager", unit.string()}});
    std::smatch level;
    ASSERT_TRUE(std::regex_search(analysed.output, level,
                                  std::regex("Overall exposure level for zavi-web.service: "
                                             "([0-9]+\\.[0-9])")))
        << analysed.output << analysed.errors;
    EXPECT_LE(std::stod(level[1]), 2.0) << analysed.output;
}

// The system calls each filter group of systemd names, nested groups
// expanded, as `systemd-analyze syscall-filter` lists them.
std::map<std::string, std::set<std::string>> filterGroups() {
    std::map<std::string, std::vector<std::string>> listed;
    std::string group;
    std::istringstream lines(runProgram(ProgramRun{{"systemd-analyze", "syscall-filter"}}).output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() == '@') {
            group = line;
        } else if (const std::vector<std::string> words = wordsOf(line);
                   !group.empty() && !words.empty() && words.front().front() != '#') {
            listed[group].push_back(words.front());
        }
    }
    std::map<std::string, std::set<std::string>> expanded;
    std::function<const std::set<std::string>&(const std::string&)> expand =
        [&](const std::string& name) -> const std::set<std::string>& {
        if (auto done = expanded.find(name); done != expanded.end()) {
            return done->second;
        }
        std::set<std::string> calls;
        for (const std::string& item : listed[name]) {
            if (item.front() == '@') {
                const std::set<std::string>& nested = expand(item);
                calls.insert(nested.begin(), nested.end());
            } else {
                calls.insert(item);
            }
        }
        return expanded[name] = std::move(calls);
    };
    for (const auto& [name, items] : listed) {
        expand(name);
    }
    return expanded;
}

// The system calls the unit's SystemCallFilter lines let through: the
// first one's, less those of every "~" line after it.
std::set<std::string> allowedCalls() {
    const std::map<std::string, std::set<std::string>> groups = filterGroups();
    std::set<std::string> allowed;
    for (const std::string& line : valuesOf("SystemCallFilter")) {
        const bool denied = line.starts_with("~");
        for (const std::string& item : wordsOf(denied ? line.substr(1) : line)) {
            std::set<std::string> calls = {item};
            if (item.front() == '@') {
                calls = groups.count(item) ? groups.at(item) : std::set<std::string>{};
            }
            for (const std::string& call : calls) {
                if (denied) {
                    allowed.erase(call);
                } else {
                    allowed.insert(call);
                }
            }
        }
    }
    return allowed;
}

// One system call of strace's record (-y: each descriptor with its path).
struct Call {
    std::string name;
    std::string line;
};

std::vector<Call> callsOf(const std::string& record) {
    std::vector<Call> calls;
    std::istringstream lines(record);
    const std::regex kCall("^([a-z_0-9]+)\\(");
    for (std::string line; std::getline(lines, line);) {
        std::smatch call;
        if (std::regex_search(line, call, kCall)) {
            calls.push_back(Call{call[1], line});
        }
    }
    return calls;
}

// The paths a call names in its arguments and its result: those strace
// shows as a descriptor's <path>, and absolute paths in quotes.
std::vector<std::string> pathsOf(const std::string& line) {
    std::vector<std::string> paths;
    const std::regex kPath("<(/[^>]*)>|\"(/[^\"]*)\"");
    for (std::sregex_iterator at(line.begin(), line.end(), kPath), end; at != end; ++at) {
        paths.push_back((*at)[1].matched ? (*at)[1].str() : (*at)[2].str());
    }
    return paths;
}

bool within(const std::string& path, const fs::path& directory) {
    return path == directory.string() || path.starts_with(directory.string() + "/");
}

TEST(ExampleUnit, ZaviWebStillWritesThePageWithinTheUnitsRestrictions) {
#ifdef ZAVI_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizers' runtime cannot run under strace: LeakSanitizer refuses "
                    "ptrace, and the address sanitizer writes to pipes of its own";
#endif
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root: only root can run zavi-web as another user without a network";
    }
    for (const char* tool : {"systemd-analyze", "strace", "setpriv", "unshare"}) {
        if (!programOnPath(tool)) {
            GTEST_SKIP() << "no " << tool << " here";
        }
    }
    // The board, the page's directory and strace's record, all the user's
    // that the unit runs zavi-web as.
    ScratchDirectory scratch("zavi-unit-");
    const fs::path root = fs::canonical(scratch.path());
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Other", "Shelbyville")};
    board.nodes = {callerNode(0), emptyNode("Free for a caller")};
    const fs::path config = layOutBoard(board, root);
    for (const char* directory : {"host", "work", "display", "www", "record"}) {
        makeDirectoryOf(kOtherUser, kOtherGroup, 0755, root / directory);
        for (const fs::directory_entry& entry : fs::directory_iterator(root / directory)) {
            ASSERT_EQ(::chown(entry.path().c_str(), kOtherUser, kOtherGroup), 0);
        }
    }
    const fs::path www = root / "www";
    const fs::path record = root / "record/calls";

    // The unit's command line, with this board's files.
    const std::vector<std::string> execStart = wordsOf(valuesOf("ExecStart").at(0));
    // A copy of the program in the board's tree: the build directory may lie
    // where the unit's user cannot go (a checkout in root's 0700 home).
    const fs::path program = root / "zavi-web";
    fs::copy_file(builtProgram("zavi-web"), program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    std::vector<std::string> zaviWeb = {program.string()};
    for (std::size_t index = 1; index < execStart.size(); ++index) {
        const std::string& word = execStart[index];
        zaviWeb.push_back(word);
        if (index + 1 < execStart.size()) {
            if (word == "--config") {
                zaviWeb.push_back(config.string());
                ++index;
            } else if (word == "--html" || word == "--json") {
                zaviWeb.push_back((www / fs::path(execStart[index + 1]).filename()).string());
                ++index;
            }
        }
    }
    ASSERT_EQ(valuesOf("ReadWritePaths").size(), 1u);
    ASSERT_EQ(valuesOf("RestrictAddressFamilies"), std::vector<std::string>{"none"});
    ASSERT_EQ(valuesOf("MemoryDenyWriteExecute"), std::vector<std::string>{"yes"});
    ASSERT_EQ(valuesOf("SystemCallErrorNumber"), std::vector<std::string>{"EPERM"});

    const std::set<std::string> allowed = allowedCalls();
    std::string injected = "inject=!";
    for (const std::string& call : allowed) {
        injected += (injected.ends_with("!") ? "?" : ",?") + call;
    }
    injected += ":error=EPERM";
    std::vector<std::string> command = {"unshare",
                                        "--net",
                                        "--",
                                        "setpriv",
                                        "--reuid=" + std::to_string(kOtherUser),
                                        "--regid=" + std::to_string(kOtherGroup),
                                        "--clear-groups",
                                        "--no-new-privs",
                                        "--bounding-set=-all",
                                        "--inh-caps=-all",
                                        "--",
                                        "strace",
                                        "-f",
                                        "-qq",
                                        "-y",
                                        "-o",
                                        record.string(),
                                        "-e",
                                        injected,
                                        "--"};
    command.insert(command.end(), zaviWeb.begin(), zaviWeb.end());
    std::vector<std::string> environment;
    for (const std::string& variable : valuesOf("Environment")) {
        environment.push_back(variable);
    }

    BackgroundProgram watch(ProgramRun{command, (root / "host").string(), environment});
    const fs::path document = www / "who.json";
    ASSERT_TRUE(waitUntil(
        [&] {
            return fs::exists(www / "who.html") &&
                   readFileBytes(document).value_or("").find("Ann Example") != std::string::npos;
        },
        std::chrono::seconds(10)))
        << watch.errorsSoFar();
    // Bob logs on at node 2: the next pass shows him.
    writeFileBytes(root / "work/SFWHOSON.DAT",
                   statusRecordBytes(callerNode(0)) + statusRecordBytes(callerNode(1)));
    ASSERT_TRUE(waitUntil(
        [&] { return readFileBytes(document).value_or("").find("Bob Other") != std::string::npos; },
        std::chrono::seconds(10)))
        << watch.errorsSoFar();

    // The end, as systemd asks for it: SIGTERM to zavi-web itself, whose
    // process is the first of the record.
    std::smatch first;
    const std::string started = readFileBytes(record).value_or("");
    ASSERT_TRUE(std::regex_search(started, first, std::regex("^([0-9]+) ")));
    ASSERT_EQ(::kill(std::stoi(first[1]), SIGTERM), 0);
    const std::optional<ProgramOutcome> ended = watch.waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, 0) << ended->errors;
    EXPECT_EQ(ended->errors, "");
    EXPECT_NE(readFileBytes(www / "who.html").value_or("").find("Bob Other"), std::string::npos);

    // What the record shows of zavi-web itself, after its own start.
    std::string calls = readFileBytes(record).value_or("");
    calls = std::regex_replace(calls, std::regex("(^|\n)[0-9]+ +"), "$1");
    const std::size_t start = calls.find("execve(\"" + zaviWeb.front() + "\"");
    ASSERT_NE(start, std::string::npos) << calls.substr(0, 2000);
    const std::regex kWriteFlags("O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND");
    const std::set<std::string> kWritesThroughPath = {
        "rename",   "renameat",  "renameat2", "unlink",  "unlinkat",  "mkdir",    "mkdirat",
        "rmdir",    "link",      "linkat",    "symlink", "symlinkat", "truncate", "fchmodat",
        "fchownat", "utimensat", "mknodat",   "chmod",   "chown",     "creat"};
    const std::set<std::string> kWritesThroughDescriptor = {
        "write",     "pwrite64", "writev", "pwritev", "ftruncate",
        "fallocate", "fchmod",   "fchown", "fsync",   "fdatasync"};
    for (const Call& call : callsOf(calls.substr(start))) {
        SCOPED_TRACE(call.line);
        // Outside the filter, only the handing on of a replaced file's owner
        // (which the unit says fails so): it failed, and the run went on.
        EXPECT_TRUE(allowed.count(call.name) || call.name == "fchown")
            << "outside the unit's filter";
        EXPECT_NE(call.name.substr(0, 6), "socket");
        if ((call.name == "mmap" || call.name == "mprotect" || call.name == "pkey_mprotect") &&
            call.line.find("PROT_WRITE") != std::string::npos) {
            EXPECT_EQ(call.line.find("PROT_EXEC"), std::string::npos);
        }
        const bool failed = call.line.find(") = -1 ") != std::string::npos;
        const bool opensForWriting =
            (call.name == "openat" || call.name == "openat2" || call.name == "open") &&
            std::regex_search(call.line, kWriteFlags);
        if (!failed && (opensForWriting || kWritesThroughPath.count(call.name))) {
            for (const std::string& path : pathsOf(call.line)) {
                EXPECT_TRUE(within(path, www)) << path;
            }
        }
        if (!failed && kWritesThroughDescriptor.count(call.name)) {
            std::smatch descriptor;
            ASSERT_TRUE(std::regex_search(call.line, descriptor,
                                          std::regex("^[a-z0-9_]+\\(([0-9]+)(<([^>]*)>)?")));
            const int fd = std::stoi(descriptor[1]);
            EXPECT_TRUE(fd <= 2 || within(descriptor[3], www)) << descriptor[3];
        }
    }
}

}  // namespace
}  // namespace zavi::testing
