// The platform double for in-process tests.
//
// Files are real: the double wraps the POSIX platform, and its current
// directory is a fresh temporary directory (relative paths are taken from
// there), so tests look at what a run left on disk; or, for the fuzz targets,
// they are held in memory. Everything else is recorded or virtual: standard
// output and standard error are strings, tones and waits are logged and
// advance a virtual clock, the program path, environment and keyboard are
// set by the test. It is the directory watcher too
// (platform/directory_watch.h): a watch of the system's on the double's
// directories, or one that follows a script on that clock.
//
// One journal holds, in order, every file operation (with the bytes of each
// write), every write to standard output, every tone and every wait, each
// with the virtual time it came at: a test reads the order of a run's steps
// from it. The lists beside it (fileOperations, stdoutBytes, tones, sleeps)
// hold the same things by kind.
//
// Faults: named ones make chosen file operations fail by file name, a read
// plan gives a file short reads and failing ones, and a counted fault makes
// the k-th file operation of a run fail, either as an error or as the end of
// the process at that point (see runInChild in child_process.h). Every file
// operation is logged, so a test can learn how many a good run makes and what
// operation k is. A fault gives the reason of faultErrno (a full disk
// ENOSPC's, a held lock the platform's kLockedByAnotherProgram).
//
// Each test sets what it needs on one FakePlatform; nothing derives from it.

#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/directory_watch.h"
#include "support/memory_file.h"
#include "support/platform_wrapper.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {

// Bytes of a file that another program holds locked until a virtual moment.
struct LockedRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    long until = 0;  // virtual milliseconds
};

struct Tone {
    int hertz;
    int milliseconds;
    bool operator==(const Tone&) const = default;
};

enum class FileOperationKind {
    kOpenRead,   // openRead
    kOpenWrite,  // openWrite, creating or not; createNewFile
    kRead,       // InputFile::readAt
    kWrite,      // OutputFile::write
    kFlush,      // OutputFile::flush
    kClose,      // OutputFile::close, or the end of an input file
    kRename,
    kRemove,
    kStat,     // pathExists, isExecutableFile, fileAttributes, readLink, canonicalPath
    kList,     // listDirectory
    kSync,     // OutputFile::sync, syncDirectory
    kReplace,  // replaceFile
};

struct FileOperation {
    FileOperationKind kind{};
    std::string path{};  // the path as the program gave it
};

// "read /tmp/zavi-test-x/work/SFWHOSON.DAT"
std::string describe(const FileOperation& operation);

// One thing the program did through the double, as the journal holds it.
struct Event {
    enum class Kind {
        kFile,    // a file operation
        kStdout,  // a write to standard output
        kTone,
        kSleep,
    };
    Kind kind = Kind::kFile;
    long at = 0;           // the virtual clock (virtualMilliseconds) when it came
    FileOperation file{};  // kFile: the operation and its path
    bool appends = false;  // kFile, an open for writing: for appending rather than emptying
    bool failed = false;   // kFile: the operation failed
    std::string bytes{};   // kFile, a write: its bytes; kStdout: the bytes written
    int hertz = 0;         // kTone
    int milliseconds = 0;  // kTone, kSleep
};

// Something a scripted directory watch reports at a moment of the virtual clock.
struct WatchHappening {
    long at = 0;
    std::optional<WatchedChange> change = std::nullopt;
    bool end = false;   // a request to end
    bool lost = false;  // the watch is lost
    // Done when it is reported, before the change reaches the program, as
    // the change itself (a file rewritten, removed).
    std::function<void()> before = {};
};

// A console's text buffer as the DOS console has one (CellScreen): its
// cells, its cursor, and what was written to it, frame by frame.
struct FakeCellScreen final : CellScreen {
    FakeCellScreen() { cells.fill(static_cast<std::uint16_t>(' ' | (0x07 << 8))); }

    Cells cells;
    int cursorRow = 0;  // 0-based, as the screen shows it
    int cursorColumn = 0;
    std::uint8_t normalAttribute = 0x07;
    // What it showed at the end of every frame.
    struct Frame {
        Cells cells;
        int cursorRow = 0;
        int cursorColumn = 0;
    };
    std::vector<Frame> frames;
    std::size_t cellsWritten = 0;
    int bells = 0;

    Shown shown() override { return Shown{cells, cursorRow, cursorColumn, normalAttribute}; }
    void writeCells(int row, int column, const std::uint16_t* written, int count) override;
    void endFrame(int row, int column) override;
    void ringBell() override { ++bells; }
};

// What the counted fault does at its operation.
enum class FaultEffect {
    kError,  // the operation fails, as when the disk reports an error
    kExit,   // the process ends there with kKilledExitCode, losing what it buffered
};

// The exit code of a process that the counted fault ended.
inline constexpr int kKilledExitCode = 137;

class FakePlatform : public PlatformWrapper, public DirectoryWatcher {
  public:
    FakePlatform();

    // The temporary directory: the current directory of the double.
    const std::filesystem::path& root() const { return root_.path(); }
    // A path below root(), as a text the programs can use.
    std::string path(std::string_view relative) const;
    // Writes a file below root(), creating its directories.
    void writeFile(std::string_view relative, std::string_view bytes) const;
    // The bytes of a file below root(), or nothing when it does not exist.
    std::optional<std::string> readFile(std::string_view relative) const;
    bool exists(std::string_view relative) const;

    // ---- What the test sets --------------------------------------------------
    std::string program;  // programPath(); <root>/bin/ZAVI.EXE unless the test sets it
    std::map<std::string, std::string> env;  // environment()
    std::string workingDirectory;            // currentDirectory(); root() when empty
    bool terminal = true;                    // stdoutIsTerminal()
    bool utf8 = true;  // terminalCharset(): UTF-8, else code page 437 as it is
    // With consoleCells, standard output is a console drawn on cell by cell,
    // as on DOS: openTextScreen() draws into `cells` (while `terminal` holds).
    bool consoleCells = false;
    FakeCellScreen cells;
    std::optional<TerminalSize> screenSize = TerminalSize{};  // terminalSize() on a terminal
    bool keyboardIsTerminal = false;                          // stdinIsTerminal()
    std::string keys;  // bytes readByte() hands out, in order
    // Positions in `keys` of bytes typed after a pause: a read with a time
    // limit that would get one reports kNoByteYet once, and the clock moves on.
    std::set<std::size_t> lateKeys;
    LocalTime clock{2026, 12, 22, 13, 5, 9, 2};  // localTime(): Tue Dec 22 13:05:09 2026
    // steadyMilliseconds() is the virtual clock; each reading moves it on by
    // this many milliseconds first (0: it moves only by tones and waits).
    long steadyClockStep = 0;
    // When set, standard output is also written to this file as it comes
    // (made anew at the first write), so that a process ended in the middle
    // (runInChild) leaves what it had shown.
    std::filesystem::path stdoutCopy;
    // Called before each key is read: the test's look at the world then.
    std::function<void()> beforeEachKey;

    // ---- Faults, by file name (the last path component, any letter case) -----
    std::map<std::string, int> failOpens;     // the next N openRead calls fail
    std::map<std::string, long> lockedUntil;  // write-locked until this virtual millisecond
    // Ranges another program holds locked, as SHARE enforces them on DOS: a
    // read that touches one fails with kLockedByAnotherProgram until its
    // moment of the virtual clock.
    std::map<std::string, std::vector<LockedRange>> lockedRanges;
    std::vector<std::string>
        failCreates;  // openWrite with kTruncate, createNewFile, replaceFile fail
    std::vector<std::string> failRenames;          // rename to a file of that name fails
    std::vector<std::string> failAppends;          // openWrite with kAppend fails
    std::map<std::string, std::size_t> diskSpace;  // writes past this many bytes fail
    // The file's reads go by the plan. On a file on disk a read that asks for
    // the failing byte fails, even past the file's end.
    std::map<std::string, ReadPlan> readPlans;

    // ---- Files in memory ---------------------------------------------------
    // With filesInMemory, the double's files are memoryFiles alone, by path
    // exactly as the program opens them, read by their plans: no other file
    // opens, nothing else exists, no directory can be listed. The fuzz
    // targets run so, thousands of times a second.
    bool filesInMemory = false;
    std::map<std::string, std::string> memoryFiles;

    // ---- The directory watch -------------------------------------------------
    // Without watchScripted a watch is the system's, of the double's
    // directories. With it, a watch reports watchScript in order on the
    // virtual clock, from nextHappening on; the script's end is a request to
    // end, so that no test waits for ever. The next failingWatches watches of
    // directories cannot be made; every one made is noted.
    bool watchScripted = false;
    std::vector<WatchHappening> watchScript;
    std::size_t nextHappening = 0;
    int failingWatches = 0;
    std::vector<std::vector<std::string>> watchedDirectories;
    int faultErrno = EIO;  // the system's code whose words the faults fail with

    // ---- The counted fault -----------------------------------------------------
    std::size_t failingOperation = 0;  // 1 for the first file operation; 0 for none
    FaultEffect faultEffect = FaultEffect::kError;

    // ---- What the double records ---------------------------------------------
    std::vector<Event> journal;                 // everything below, in one order
    std::vector<FileOperation> fileOperations;  // every file operation, in order
    std::string stdoutBytes;                    // everything written to standard output
    std::string standardError;                  // every message written to standard error
    std::vector<Tone> tones;                    // tone() calls
    std::vector<int> sleeps;                    // sleepMilliseconds() calls
    long virtualMilliseconds = 0;               // advanced by tones and sleeps
    std::vector<std::string> opened;            // file names of successful openRead calls, in order
    bool keyInputActive = false;
    std::string restoreSequence;

    // The journal's events of one kind, in order.
    std::vector<Event> eventsOf(Event::Kind kind) const;
    // The bytes of each write to standard output, in order.
    std::vector<std::string> stdoutWrites() const;
    // Forgets everything recorded so far, for a double used again.
    void clearRecords();

    // Logs a file operation on `path` (with the bytes of a write) and applies
    // the counted fault: true when this operation is to fail. Called by the
    // double's files too.
    bool fileOperation(FileOperationKind kind, std::string_view path, std::string_view bytes = {});
    // Notes in the journal that the file operation logged last has failed.
    void fileOperationFailed();
    // The reason a fault fails with: faultErrno in the system's words.
    SystemError faultError() const;

    // ---- Platform ------------------------------------------------------------
    using Platform::openRead;
    Opened<InputFile> openRead(std::string_view path, LockCheck lock) override;
    Opened<OutputFile> openWrite(std::string_view path, WriteMode mode,
                                 IfMissing ifMissing) override;
    Opened<OutputFile> createNewFile(std::string_view path,
                                     const std::optional<FileAttributes>& like) override;
    WriteTarget writeTarget(std::string_view path) override;
    std::optional<FileAttributes> fileAttributes(std::string_view path) override;
    SystemStatus syncDirectory(std::string_view path) override;
    std::optional<std::string> readLink(std::string_view path) override;
    SystemStatus replaceFile(std::string_view path, std::string_view bytes) override;
    std::optional<std::string> canonicalPath(std::string_view path) override;
    SystemStatus remove(std::string_view path) override;
    SystemStatus rename(std::string_view from, std::string_view to) override;
    bool pathExists(std::string_view path) override;
    bool isExecutableFile(std::string_view path) override;
    std::optional<std::vector<std::string>> listDirectory(std::string_view path) override;
    std::optional<std::string> currentDirectory() override;
    std::string programPath() override { return program; }
    std::optional<std::string> environment(std::string_view name) override;
    bool stdoutIsTerminal() override { return terminal; }
    // A UTF-8 terminal, or one that shows code page 437 as it is.
    const TerminalCharset& terminalCharset() override { return utf8 ? utf8_ : codePage437_; }
    std::optional<TerminalSize> terminalSize() override {
        return terminal ? screenSize : std::nullopt;
    }
    void writeStdout(std::string_view bytes) override;
    void writeStandardError(std::string_view message) override { standardError += message; }
    // On a terminal, or with consoleCells in `cells`.
    std::unique_ptr<TextScreen> openTextScreen() override;
    bool stdinIsTerminal() override { return keyboardIsTerminal; }
    void beginKeyInput() override { keyInputActive = true; }
    void endKeyInput() override { keyInputActive = false; }
    void setRestoreSequence(std::string_view bytes) override { restoreSequence = bytes; }
    int readByte() override;
    int readByteWithin(int milliseconds) override;
    void setRemovedOnSignal(std::string_view path) override;
    DirectoryLock lockDirectory(std::string_view path) override;
    void tone(int hertz, int milliseconds) override;
    void sleepMilliseconds(int milliseconds) override;
    std::int64_t steadyMilliseconds() override { return virtualMilliseconds += steadyClockStep; }
    LocalTime localTime() override { return clock; }

    // ---- DirectoryWatcher ------------------------------------------------------
    std::unique_ptr<DirectoryWatch> watchDirectories(
        const std::vector<std::string>& directories) override;

  private:
    // A relative path taken from the double's current directory.
    std::string onDisk(std::string_view path);
    // An output file of the double's on `path`: the disk-space fault, counting.
    Opened<OutputFile> counted(Opened<OutputFile> file, std::string_view path);
    // The file of `path` in memory, read by its plan; nullptr when there is none.
    Opened<InputFile> openInMemory(std::string_view path);
    // `done`, noting in the journal that the last file operation failed when
    // it is false.
    bool succeeded(bool done);
    SystemStatus succeeded(SystemStatus done);
    // Adds `event` to the journal at the virtual time now.
    void note(Event event);

    ScratchDirectory root_;
    // The system's watcher, for the watches that follow no script.
    std::unique_ptr<DirectoryWatcher> systemWatcher_ = systemDirectoryWatcher();
    std::size_t nextKey_ = 0;
    TerminalCharset utf8_ = TerminalCharset::utf8();
    TerminalCharset codePage437_ = TerminalCharset::codePage437();
    std::ofstream stdoutCopy_;
};

// The double with standard output no terminal, so that it holds only the
// console texts; for a fixture whose screen is made right after it.
inline FakePlatform& withoutTerminal(FakePlatform& platform) {
    platform.terminal = false;
    return platform;
}

}  // namespace zavi::testing
