// make_board: lays out a bulletin board on disk for the demo and the benchmark.
//
//   make_board --root DIR [--nodes N] [--users N] [--callers all|none|LIST]
//              [--node N] [--demo]
//
// Below DIR it writes host/ (SFDOORS.DAT for node --node), work/ (SFWHOSON.DAT,
// SFUSERS.DAT and a speed file for every node with a caller), display/ and
// bin/ZAVI.CFG; the program is to be copied into bin/. The configuration names
// the work and display directories relative to the host directory, where the
// host starts the program, so that every path stays short wherever DIR lies.
//
//   --nodes N     nodes of the board (1 to 999; default 8)
//   --users N     records of the user file (default: as many as needed)
//   --callers     which nodes have a caller: all, none, or a list such as
//                 1,3,5-7 (default all)
//   --node N      the node the drop file names, where the program runs (default 1)
//   --demo        the sample board of the demo: named callers, cities and
//                 activities of every kind, and no-caller texts
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/board.h"

namespace {

using zavi::testing::Board;
using zavi::testing::BoardNode;
using zavi::testing::BoardUser;

constexpr int kMaxNodes = 999;
constexpr int kMaxUsers = 32767;

struct Options {
    std::filesystem::path root;
    int nodes = 8;
    int users = -1;  // -1: as many as the callers need
    std::string callers = "all";
    int node = 1;
    bool demo = false;
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "make_board: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: make_board --root DIR [--nodes N] [--users N] "
                 "[--callers all|none|LIST] [--node N] [--demo]\n");
    std::exit(2);
}

int parseNumber(std::string_view text, int lowest, int highest, const char* what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        usage(std::string(what) + " must be a number from " + std::to_string(lowest) + " to " +
              std::to_string(highest) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

// "all", "none" or a comma-separated list of node numbers and ranges.
std::set<int> parseCallers(const std::string& text, int nodes) {
    std::set<int> callers;
    if (text == "all") {
        for (int node = 1; node <= nodes; ++node) {
            callers.insert(node);
        }
        return callers;
    }
    if (text == "none") {
        return callers;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t dash = item.find('-');
        const int first = parseNumber(item.substr(0, dash), 1, nodes, "a caller's node");
        const int last = dash == std::string_view::npos
                             ? first
                             : parseNumber(item.substr(dash + 1), first, nodes, "a caller's node");
        for (int node = first; node <= last; ++node) {
            callers.insert(node);
        }
    }
    return callers;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--demo") {
            options.demo = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage("missing value after " + std::string(option));
        }
        const std::string value = argv[++i];
        if (option == "--root") {
            options.root = value;
        } else if (option == "--nodes") {
            options.nodes = parseNumber(value, 1, kMaxNodes, "--nodes");
        } else if (option == "--users") {
            options.users = parseNumber(value, 1, kMaxUsers, "--users");
        } else if (option == "--callers") {
            options.callers = value;
        } else if (option == "--node") {
            options.node = parseNumber(value, 1, kMaxNodes, "--node");
        } else {
            usage("unknown option " + std::string(option));
        }
    }
    if (options.root.empty()) {
        usage("--root is required");
    }
    if (options.node > options.nodes) {
        usage("--node must not exceed --nodes");
    }
    return options;
}

// Every activity the host reports, the byte 0 (available for chat) included.
constexpr std::uint8_t kActivities[] = {'L', 'D', 'F', 'T', 'R', 'N', 'C', 'U', 'Q', 'W', 0};

// Recorded speeds of earlier runs, as the speed files hold them.
const char* const kSpeedLines[] = {"14400 \r\n", "28800E\r\n", "9600 \r\n",
                                   "Local \r\n", "2400 \r\n",  "57600E\r\n"};

// The callers of the demo board, one per node with a caller, in node order.
const BoardUser kDemoUsers[] = {
    {"Marcus Holloway", "Springfield, IL", {}, {}, 100, 412},
    {"Ellen Ripley", "Nostromo Station", {}, {}, 20, 0},
    {"Dave Bowman", "Discovery One", {}, {}, 50, 87},
    {"Wilhelmina Harker-Murray", "Whitby, North Yorkshire", {}, {}, 10, 3},
    {"Zoe Washburne", "Serenity Valley", {}, {}, 255, 1024},
    {"Rick Deckard", "Los Angeles, CA", {}, {}, 30, 19},
    {"Ada Lovelace", "London, England", {}, {}, 90, 256},
    {"Hiro Protagonist", "Oakland, CA", {}, {}, 10, 1},
};

const char* const kDemoNoCallerTexts[] = {
    "Free for a caller",      "Sysop's node - back at nine",
    "High-speed line, 33.6k", "Reserved for the club",
    "Local console",          "Open all night",
};

// The demo's caller runs at level 20: the nodes whose no-caller text asks for
// more show the refusal instead.
constexpr const char* kDemoCallerLevel = "20";

Board makeBoard(const Options& options) {
    Board board;
    // Relative to the host directory, the current directory of every run.
    board.workDirectoryText = "..\\work";
    board.displayDirectoryText = "..\\display";
    board.flagsLine = options.demo ? "YNT" : "YNS";
    board.dropNodeText = std::to_string(options.node);
    board.dropSpeed = options.demo ? "28800" : "14400";
    board.dropSecurityLevel = options.demo ? kDemoCallerLevel : "10";
    board.dropTrueFlag = options.demo ? "TRUE" : "FALSE";

    const std::set<int> callers = parseCallers(options.callers, options.nodes);
    const int callerCount = static_cast<int>(callers.size());
    const int userCount = options.users > 0 ? options.users : std::max(callerCount, 1);

    board.users.reserve(static_cast<std::size_t>(userCount));
    for (int user = 0; user < userCount; ++user) {
        if (options.demo && user < static_cast<int>(std::size(kDemoUsers))) {
            board.users.push_back(kDemoUsers[user]);
        } else {
            BoardUser generated;
            generated.name = "Caller " + std::to_string(user + 1);
            generated.city = "City " + std::to_string(user % 500 + 1);
            generated.securityLevel = static_cast<std::int16_t>(10 + user % 90);
            generated.callCount = static_cast<std::int16_t>(user % 300);
            board.users.push_back(std::move(generated));
        }
    }

    int callerNumber = 0;
    for (int node = 1; node <= options.nodes; ++node) {
        BoardNode entry;
        const std::size_t n = static_cast<std::size_t>(node - 1);
        if (callers.count(node) != 0) {
            // Spread the callers over the whole user file, so that their
            // records lie far apart when it is large.
            const long long index =
                userCount >= callerCount
                    ? static_cast<long long>(callerNumber) * userCount / std::max(callerCount, 1)
                    : callerNumber % userCount;
            entry.userIndex = static_cast<std::int16_t>(index);
            entry.activityCode = kActivities[n % std::size(kActivities)];
            entry.speedFile = kSpeedLines[n % std::size(kSpeedLines)];
            ++callerNumber;
        }
        if (options.demo) {
            entry.noCallerText = kDemoNoCallerTexts[n % std::size(kDemoNoCallerTexts)];
            // Node 3 (and every sixth after it) is private to callers of
            // level 50 and up.
            entry.privateLevel = node % 6 == 3 ? "50" : "0";
        } else {
            entry.noCallerText = "Waiting for a call";
            entry.privateLevel = "0";
        }
        board.nodes.push_back(std::move(entry));
    }
    return board;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    try {
        const Board board = makeBoard(options);
        std::filesystem::create_directories(options.root);
        const std::filesystem::path root = std::filesystem::absolute(options.root);
        const std::filesystem::path config = zavi::testing::layOutBoard(board, root);
        std::printf("host directory:    %s\n", (root / board.hostDirectory).c_str());
        std::printf("work directory:    %s\n", (root / board.workDirectory).c_str());
        std::printf("display directory: %s\n", (root / board.displayDirectory).c_str());
        std::printf("configuration:     %s\n", config.c_str());
        std::printf("nodes: %d, users: %zu, drop file node: %d\n", options.nodes,
                    board.users.size(), options.node);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_board: %s\n", error.what());
        return 1;
    }
    return 0;
}
