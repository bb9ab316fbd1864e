// Every file operation of a whole run, one at a time, failing: first as an
// error the disk reports, then as the end of the process at that point.
//
// The board has twenty nodes: callers on nodes 1, 2, 4, 6 and 20 (after the
// page pause), free nodes, one whose text the caller may not see, a caller
// whose speed file is missing, and a configuration whose later node pairs lie
// in a second block, so that it is read again while the rows are written.
// The same board without its user file fails with error 06, which sweeps the
// error report's own operations too.
// After each failure the run has ended in one of its two ways and nothing on
// disk shows one node's or caller's data in another's row:
//   - exit 0: both bulletins as in the good run, except that a speed file or
//     a user record that could not be read leaves that one row with those
//     fields empty, and a status record that could not be read shows its
//     node without a caller;
//   - exit 255: the error log holds one whole entry, which names the file
//     that failed (or error 09 and then that entry beside the program, or,
//     said on the console, none); the bulletins are the earlier ones or the
//     start of the good run's;
//   - a kill: every file is as it was before the run, or the start of the
//     good run's file (the bulletins and the speed file are written in
//     place), and a log holds whole entries only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "generator/run.h"
#include "platform/ascii_case.h"
#include "support/board_parts.h"
#include "support/child_process.h"
#include "support/error_log.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

constexpr std::size_t kNodes = 20;
// A private level line this long pushes the pairs after it into the
// configuration's second block (the reader skips the blanks).
constexpr std::size_t kPaddedNode = 10;
constexpr std::size_t kPadding = 4100;

// What lies on disk before the run, so that a file left as it was can be
// told from one the run wrote.
const std::map<std::string, std::string> kEarlierFiles = {
    {"display/SFNOD1.BBS", "Earlier plain bulletin\r\n"},
    {"display/SFNOD1.CLR", "Earlier colour bulletin\r\n"},
    {"work/ZAVI1.DAT", "1200 \r\n"},
};

// The files of the board that a run only reads.
const std::vector<std::string> kReadOnlyFiles = {
    "bin/ZAVI.CFG",   "host/SFDOORS.DAT", "work/SFWHOSON.DAT", "work/SFUSERS.DAT",
    "work/ZAVI2.DAT", "work/ZAVI6.DAT",   "work/ZAVI20.DAT",
};

const std::vector<std::string> kBulletins = {"display/SFNOD1.BBS", "display/SFNOD1.CLR"};

Board sweepBoard() {
    Board board;
    board.workDirectoryText = "..\\work";  // the same bytes whichever temporary root
    board.displayDirectoryText = "..\\display";
    board.flagsLine = "YYS";  // clear code, closing pause, security level
    board.users = {person("Ann Example", "Springfield", 10, 3), person("Bob Sample", "Rome", 20, 0),
                   person("Cy Third", "Oslo", 30, 7), person("Di Fourth", "Lima", 40, 9),
                   person("Ed Fifth", "Quito", 50, 11)};
    for (std::size_t n = 1; n <= kNodes; ++n) {
        board.nodes.push_back(emptyNode("Node " + std::to_string(n) + " is free"));
    }
    auto caller = [&](std::size_t n, std::int16_t user, std::uint8_t activity,
                      std::optional<std::string> speedFile) {
        BoardNode node = callerNode(user, activity, std::move(speedFile));
        node.noCallerText = board.nodes[n - 1].noCallerText;
        board.nodes[n - 1] = node;
    };
    caller(1, 0, 'D', std::nullopt);  // the run writes its own node's speed file
    caller(2, 1, 'T', "14400E\r\n");
    caller(4, 2, 'R', std::nullopt);  // no speed file
    caller(6, 3, 'F', "Local \r\n");
    caller(20, 4, 'W', "2400 \r\n");
    board.nodes[4] = emptyNode("Sysop only", "50");  // the caller has level 10
    board.nodes[kPaddedNode - 1].privateLevel += std::string(kPadding, ' ');
    return board;
}

// The boards whose rows are the degraded forms of the sweep board's rows.
Board withoutCallers() {
    Board board = sweepBoard();
    for (BoardNode& node : board.nodes) {
        if (node.userIndex >= 0) {
            node = emptyNode(node.noCallerText, node.privateLevel);
        }
    }
    return board;
}

Board withEmptyUsers() {
    Board board = sweepBoard();
    for (BoardUser& user : board.users) {
        user = person("", "", 0, 0);
    }
    return board;
}

Board withEmptySpeeds() {
    Board board = sweepBoard();
    for (BoardNode& node : board.nodes) {
        if (node.speedFile) {
            node.speedFile = "";
        }
    }
    board.dropSpeed = "";  // the own node's speed file, as this run writes it
    return board;
}

struct Outcome {
    int exitCode = -1;
    std::map<std::string, std::optional<std::string>> files;  // watched files after the run
    std::string programLog;                                   // ZAVI.ERR beside the program
    std::string workLog;                                      // ZAVI.ERR in the work directory
    std::string console;
    std::vector<FileOperation> operations;
};

// A run of `board` in which file operation `failing` (from 1; 0 for none)
// fails by `effect`. Without its user file the run itself fails, with error
// 06, so that the error report's own file operations are swept too.
Outcome runBoard(const Board& board, std::size_t failing = 0,
                 FaultEffect effect = FaultEffect::kError, bool withoutUserFile = false) {
    FakePlatform platform;
    layOutBoard(board, platform.root());
    if (withoutUserFile) {
        std::filesystem::remove(platform.root() / "work/SFUSERS.DAT");
    }
    for (const auto& [path, bytes] : kEarlierFiles) {
        platform.writeFile(path, bytes);
    }
    platform.terminal = false;
    platform.workingDirectory = platform.path("host");
    platform.failingOperation = failing;
    platform.faultEffect = effect;

    Outcome outcome;
    if (effect == FaultEffect::kExit) {
        const ChildOutcome child = runInChild([&] { return runGenerator(platform, {}); });
        outcome.exitCode = child.exited ? child.exitCode : -1;
    } else {
        outcome.exitCode = runGenerator(platform, {});
        outcome.console = platform.stdoutBytes;
        outcome.operations = platform.fileOperations;
    }
    for (const std::string& file : kReadOnlyFiles) {
        outcome.files[file] = platform.readFile(file);
    }
    for (const auto& [file, bytes] : kEarlierFiles) {
        outcome.files[file] = platform.readFile(file);
    }
    outcome.programLog = platform.readFile("bin/ZAVI.ERR").value_or("");
    outcome.workLog = platform.readFile("work/ZAVI.ERR").value_or("");
    return outcome;
}

// The entries of a log, or nothing when it holds anything but whole ones:
// split at its separators, each entry a header that names the node (or says
// it is not known) and the error's text: "Error NN = ", lines indented under
// it, every line ended by CR LF and the last one ending a sentence.
std::optional<std::vector<LogEntry>> wholeEntries(const std::string& log) {
    static const std::string kHeaderMark = " \xFE ZAVI !FATAL! ERROR occurred on Node";
    std::optional<std::vector<LogEntry>> entries = logEntries(log);
    if (!entries) {
        return std::nullopt;
    }
    for (const LogEntry& entry : *entries) {
        if (!entry.headerEnd.starts_with(kHeaderMark) || !errorNumber(entry) ||
            !entry.text.ends_with(".\r\n")) {
            return std::nullopt;
        }
        const std::vector<std::string> lines = linesOf(entry.text);
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (!lines[line].ends_with("\r\n") ||
                (line > 0 && !lines[line].starts_with(std::string(11, ' ')))) {
                return std::nullopt;
            }
        }
    }
    return entries;
}

// True when `text` is `whole` or the start of it.
bool startOf(const std::string& text, const std::string& whole) {
    return whole.starts_with(text);
}

// Checks a bulletin line by line against the good run's: each line is the
// good one or, where a row may be degraded, that row's degraded form, and at
// most `degradedRows` lines differ. A bulletin cut short (`whole` false) may
// end anywhere, the last line then being the start of one of those.
void expectBulletin(const std::string& name, const std::string& got, const std::string& good,
                    const std::string* degraded, std::size_t degradedRows, bool whole) {
    SCOPED_TRACE(name);
    const std::vector<std::string> gotLines = linesOf(got);
    const std::vector<std::string> goodLines = linesOf(good);
    const std::vector<std::string> degradedLines = degraded ? linesOf(*degraded) : goodLines;
    ASSERT_EQ(goodLines.size(), degradedLines.size());
    if (whole) {
        ASSERT_EQ(gotLines.size(), goodLines.size()) << got;
    } else {
        ASSERT_LE(gotLines.size(), goodLines.size()) << got;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < gotLines.size(); ++i) {
        const std::string& line = gotLines[i];
        const bool complete = whole || line.ends_with("\r\n");
        const bool asGood = complete ? line == goodLines[i] : startOf(line, goodLines[i]);
        const bool asDegraded =
            complete ? line == degradedLines[i] : startOf(line, degradedLines[i]);
        EXPECT_TRUE(asGood || asDegraded) << "line " << i + 1 << ": " << line;
        differing += asGood ? 0 : 1;
    }
    EXPECT_LE(differing, degradedRows) << got;
}

// The entries of both logs, beside the program first; nothing when either
// holds anything but whole entries.
std::optional<std::vector<LogEntry>> loggedEntries(const Outcome& outcome) {
    std::optional<std::vector<LogEntry>> entries = wholeEntries(outcome.programLog);
    const std::optional<std::vector<LogEntry>> work = wholeEntries(outcome.workLog);
    if (!entries || !work) {
        return std::nullopt;
    }
    entries->insert(entries->end(), work->begin(), work->end());
    return entries;
}

// The error numbers of those entries.
std::optional<std::vector<int>> loggedErrors(const Outcome& outcome) {
    const std::optional<std::vector<LogEntry>> entries = loggedEntries(outcome);
    if (!entries) {
        return std::nullopt;
    }
    std::vector<int> errors;
    for (const LogEntry& entry : *entries) {
        errors.push_back(*errorNumber(entry));
    }
    return errors;
}

std::string logs(const Outcome& outcome) {
    return "beside the program:\n" + outcome.programLog + "in the work directory:\n" +
           outcome.workLog;
}

void expectHostFilesUntouched(const Outcome& outcome, const Outcome& good) {
    for (const std::string& file : kReadOnlyFiles) {
        EXPECT_EQ(outcome.files.at(file), good.files.at(file)) << file;
    }
}

// The files the run writes in place are as they were or the start of the
// good run's.
void expectEarlierOrStartOfGood(const Outcome& outcome, const Outcome& good) {
    for (const auto& [path, earlier] : kEarlierFiles) {
        const std::string got = outcome.files.at(path).value_or("<missing>");
        if (got != earlier) {
            expectBulletin(path, got, *good.files.at(path), nullptr, 0, false);
        }
    }
}

struct GoodRun {
    Outcome good;
    Outcome withoutCallers;
    Outcome withEmptyUsers;
    Outcome withEmptySpeeds;
    Outcome withoutUserFile;  // a run that fails with error 06
};

GoodRun goodRuns() {
    GoodRun runs{runBoard(sweepBoard()), runBoard(withoutCallers()), runBoard(withEmptyUsers()),
                 runBoard(withEmptySpeeds()), runBoard(sweepBoard(), 0, FaultEffect::kError, true)};
    EXPECT_EQ(runs.good.exitCode, 0) << runs.good.console;
    EXPECT_EQ(logs(runs.good), logs(Outcome{}));
    EXPECT_EQ(runs.withoutUserFile.exitCode, 255);
    EXPECT_EQ(loggedErrors(runs.withoutUserFile), std::vector<int>{6});
    // The board shows what the sweep is meant to cover.
    const std::string plain = runs.good.files.at(kBulletins[0]).value_or("");
    for (const char* shown : {"Ann Example", "Ed Fifth", "You do not have access", "\x10 Ed Fifth",
                              "Node 11 is free", "Node 19 is free"}) {
        EXPECT_NE(plain.find(shown), std::string::npos) << shown << "\n" << plain;
    }
    return runs;
}

TEST(FaultSweepTest, EachFileOperationFailingAsAnErrorEndsInOneOfTheTwoWays) {
    const GoodRun runs = goodRuns();
    const std::vector<FileOperation>& operations = runs.good.operations;
    ASSERT_GT(operations.size(), 100u);

    std::map<int, int> endings;
    // The number of text lines of each error's entries: the same for every
    // entry of one error, so that no entry cut at a line end passes as whole.
    std::map<int, std::set<std::size_t>> textLines;
    auto noteTextLines = [&](const Outcome& outcome) {
        for (const LogEntry& entry : loggedEntries(outcome).value_or(std::vector<LogEntry>{})) {
            textLines[*errorNumber(entry)].insert(linesOf(entry.text).size());
        }
    };
    for (std::size_t k = 1; k <= operations.size(); ++k) {
        const FileOperation& operation = operations[k - 1];
        const std::string file = upperCase(fileName(operation.path));
        SCOPED_TRACE("operation " + std::to_string(k) + ": " + describe(operation));
        const Outcome failed = runBoard(sweepBoard(), k);
        ++endings[failed.exitCode];
        expectHostFilesUntouched(failed, runs.good);

        if (failed.exitCode == 0) {
            EXPECT_EQ(logs(failed), logs(Outcome{}));
            // A read of a host record or a speed file is the only failure a
            // run survives with a row of its own in another form.
            const Outcome* degraded = nullptr;
            std::size_t rows = 0;
            if (operation.kind == FileOperationKind::kRead && file == "SFWHOSON.DAT") {
                degraded = &runs.withoutCallers;
                rows = kNodes;
            } else if (operation.kind == FileOperationKind::kRead && file == "SFUSERS.DAT") {
                degraded = &runs.withEmptyUsers;
                rows = 1;
            } else if (file.starts_with("ZAVI") && file.ends_with(".DAT") &&
                       (operation.kind == FileOperationKind::kOpenRead ||
                        operation.kind == FileOperationKind::kRead)) {
                degraded = &runs.withEmptySpeeds;
                rows = 1;
                EXPECT_NE(failed.console.find(file + " file."), std::string::npos)
                    << failed.console;
            }
            for (const std::string& bulletin : kBulletins) {
                expectBulletin(bulletin, failed.files.at(bulletin).value_or("<missing>"),
                               *runs.good.files.at(bulletin),
                               degraded ? &*degraded->files.at(bulletin) : nullptr, rows, true);
            }
            EXPECT_EQ(failed.files.at("work/ZAVI1.DAT"), runs.good.files.at("work/ZAVI1.DAT"));
            continue;
        }

        ASSERT_EQ(failed.exitCode, 255) << failed.console;
        const std::optional<std::vector<int>> errors = loggedErrors(failed);
        ASSERT_TRUE(errors) << logs(failed);
        ASSERT_EQ(errors->size(), 1u) << logs(failed);
        noteTextLines(failed);
        char fatal[32];
        std::snprintf(fatal, sizeof fatal, "ZAVI !FATAL! ERROR %.2d.", errors->front());
        EXPECT_NE(failed.console.find(fatal), std::string::npos) << failed.console;
        // The entry says which file could not be used.
        EXPECT_NE(upperCase(logs(failed)).find(file), std::string::npos) << logs(failed);
        expectEarlierOrStartOfGood(failed, runs.good);
    }
    // Both ways were taken.
    EXPECT_GT(endings[0], 0);
    EXPECT_GT(endings[255], 0);

    // The error report's own operations, in a run that fails with error 06:
    // the log is written whole or not at all, and what could not be logged
    // is said on the console.
    const std::vector<FileOperation>& reporting = runs.withoutUserFile.operations;
    for (std::size_t k = 1; k <= reporting.size(); ++k) {
        SCOPED_TRACE("without the user file, operation " + std::to_string(k) + ": " +
                     describe(reporting[k - 1]));
        const Outcome failed = runBoard(sweepBoard(), k, FaultEffect::kError, true);
        ASSERT_EQ(failed.exitCode, 255) << failed.console;
        expectHostFilesUntouched(failed, runs.withoutUserFile);
        expectEarlierOrStartOfGood(failed, runs.good);
        const std::optional<std::vector<int>> errors = loggedErrors(failed);
        ASSERT_TRUE(errors) << logs(failed);
        noteTextLines(failed);
        if (errors->empty()) {
            EXPECT_NE(failed.console.find("Could not write to "), std::string::npos)
                << failed.console;
        } else if (errors->size() == 2) {
            EXPECT_EQ(errors->front(), 9) << logs(failed);  // the log that failed, then the error
        } else {
            EXPECT_EQ(errors->size(), 1u) << logs(failed);
        }
    }
    for (const auto& [error, counts] : textLines) {
        EXPECT_EQ(counts.size(), 1u) << "entries of error " << error << " differ in length";
    }
}

TEST(FaultSweepTest, TheProcessEndingAtEachFileOperationLeavesOldOrPartlyWrittenFiles) {
    const GoodRun runs = goodRuns();
    for (const bool withoutUserFile : {false, true}) {
        const Outcome& unfailed = withoutUserFile ? runs.withoutUserFile : runs.good;
        for (std::size_t k = 1; k <= unfailed.operations.size(); ++k) {
            SCOPED_TRACE(std::string(withoutUserFile ? "without the user file, " : "") +
                         "operation " + std::to_string(k) + ": " +
                         describe(unfailed.operations[k - 1]));
            const Outcome killed = runBoard(sweepBoard(), k, FaultEffect::kExit, withoutUserFile);
            ASSERT_EQ(killed.exitCode, kKilledExitCode);
            expectHostFilesUntouched(killed, unfailed);
            expectEarlierOrStartOfGood(killed, runs.good);
            // A log, if begun, holds whole entries only: none, or the one
            // of the run that was not ended (the double's clock stands, so
            // the entries are the same to the byte).
            const std::optional<std::vector<int>> errors = loggedErrors(killed);
            ASSERT_TRUE(errors) << logs(killed);
            EXPECT_LE(errors->size(), withoutUserFile ? 1u : 0u) << logs(killed);
            for (const auto& [log, whole] : {std::pair{&killed.programLog, &unfailed.programLog},
                                             std::pair{&killed.workLog, &unfailed.workLog}}) {
                EXPECT_TRUE(log->empty() || *log == *whole) << logs(killed);
            }
        }
    }
}

}  // namespace
}  // namespace zavi::testing
