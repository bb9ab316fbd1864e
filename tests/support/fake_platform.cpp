/*
 * Stands in for the real platform in tests: files are served from disk or from memory, while time,
 * keys, console output, environment and directory changes come from the double's own members. A
 * file call first goes through fileOperation, which counts and journals it and may fail it. The
 * tables of planned faults follow, and after them the real platform with the path resolved by
 * onDisk. Opened files come back in layers, with the counting layer outermost, so later reads,
 * writes and closes join the same numbered sequence. Tones, sleeps and timed waits move one
 * virtual clock, which stamps the journal and decides when locks lapse.
 */
#include "support/fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/ascii_case.h"
#include "platform/host_path.h"
#include "platform/posix/posix_platform.h"

namespace zavi::testing {

namespace {

// The file name of a path, upper-cased, for matching faults.
std::string faultName(std::string_view path) {
    // Both separators count, so "C:\LOGS\Day.txt" and "logs/day.txt" both give "DAY.TXT"; a path
    // without a separator is taken whole.
    std::size_t slash = path.find_last_of("\\/");
    return upperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Looks a fault up by file name alone, without regard to case: the folder of `path` plays no part,
// so files of the same name in two folders share an entry. The iterator points into the caller's
// table, which lets openRead count the entry down in place.
template <typename Map>
auto findFault(Map& faults, std::string_view path) {
    std::string name = faultName(path);
    return std::find_if(faults.begin(), faults.end(),
                        [&](const auto& entry) { return upperCase(entry.first) == name; });
}

bool listed(const std::vector<std::string>& names, std::string_view path) {
    std::string name = faultName(path);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& entry) { return upperCase(entry) == name; });
}

// One real platform, made at first use and shared by the doubles of the process; what differs
// between doubles lives in FakePlatform itself.
Platform& posixPlatform() {
    static PosixPlatform platform;
    return platform;
}

// A file on disk read by a plan: short reads, and reads that ask for the
// failing byte failing, even past the file's end.
class PlannedFile final : public InputFile {
  public:
    // The plan is copied and its failure count starts afresh here, so reopening the file brings
    // the planned failures back.
    PlannedFile(std::unique_ptr<InputFile> inner, const ReadPlan& plan, SystemError error)
        : inner_(std::move(inner)),
          plan_(plan),
          failuresLeft_(plan.failures),
          error_(std::move(error)) {}

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        // A plan with largestRead 0 still lets one byte through, since a read of no bytes would
        // look like the end of the file. The cut comes before the fault check: with largestRead
        // 512 and failing byte 1000, a read of 2048 bytes at 0 covers 0 to 511 and succeeds, and
        // the next one at 512 covers 512 to 1023 and fails.
        size = std::min(size, std::max<std::size_t>(plan_.largestRead, 1));
        if (fails(offset, size)) {
            return error_;
        }
        return inner_->readAt(offset, buffer, size);
    }
    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        size = std::min(size, std::max<std::size_t>(plan_.largestRead, 1));
        if (fails(offset, size)) {
            return error_;
        }
        return inner_->readCurrentAt(offset, buffer, size);
    }

  private:
    // Tells whether the failing byte lies in [offset, offset + size), and uses up one failure if
    // it does. A positive count runs down to 0, after which reads pass; a negative count is left
    // alone and so fails for good. Both read methods draw on the same count.
    bool fails(std::uint64_t offset, std::size_t size) {
        if (!plan_.failingByte || *plan_.failingByte < offset ||
            *plan_.failingByte >= offset + size || failuresLeft_ == 0) {
            return false;
        }
        if (failuresLeft_ > 0) {
            --failuresLeft_;
        }
        return true;
    }

    std::unique_ptr<InputFile> inner_;
    ReadPlan plan_;
    int failuresLeft_;
    SystemError error_;
};

// A file with ranges another program holds locked: a read that touches one
// fails while the virtual clock is before its end.
class LockedRangesFile final : public InputFile {
  public:
    LockedRangesFile(std::unique_ptr<InputFile> inner, std::vector<LockedRange> ranges,
                     const long& clock)
        : inner_(std::move(inner)), ranges_(std::move(ranges)), clock_(clock) {}

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        if (locked(offset, size)) {
            return platformError(kLockedByAnotherProgram);
        }
        return inner_->readAt(offset, buffer, size);
    }
    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        if (locked(offset, size)) {
            return platformError(kLockedByAnotherProgram);
        }
        return inner_->readCurrentAt(offset, buffer, size);
    }

  private:
    // Both ranges are half open, so touching ends do not collide: with bytes 100 to 109 locked, a
    // read of 10 bytes at 90 passes and one of 11 bytes fails. At the moment `until` itself the
    // lock is already gone.
    bool locked(std::uint64_t offset, std::size_t size) const {
        return std::any_of(ranges_.begin(), ranges_.end(), [&](const LockedRange& range) {
            return clock_ < range.until && offset < range.offset + range.length &&
                   range.offset < offset + size;
        });
    }

    std::unique_ptr<InputFile> inner_;
    std::vector<LockedRange> ranges_;
    // A reference, not a copy: a lock met by one read can have lapsed at the next, once the code
    // under test has slept on the virtual clock. The clock must outlive the file.
    const long& clock_;
};

// An output file that runs out of disk space after `space` bytes.
class FullDiskFile final : public OutputFile {
  public:
    FullDiskFile(std::unique_ptr<OutputFile> inner, std::size_t space)
        : inner_(std::move(inner)), space_(space) {}

    SystemStatus write(std::string_view bytes) override {
        if (failed_) {
            return full();
        }
        // The part that still fits is written before the error, as on a real full disk. With 10
        // bytes of space, a write of 6 leaves 4; a following write of 7 puts down 4 bytes and
        // fails. A write that exactly fills the space succeeds.
        if (bytes.size() > space_) {
            static_cast<void>(inner_->write(bytes.substr(0, space_)));
            space_ = 0;
            failed_ = true;
            return full();
        }
        space_ -= bytes.size();
        return inner_->write(bytes);
    }
    // The inner call is made even after a failure, as it is evaluated as the argument; failedOr
    // then only replaces its result, so the real file is still flushed and closed.
    SystemStatus flush() override { return failedOr(inner_->flush()); }
    SystemStatus sync() override { return failedOr(inner_->sync()); }
    SystemStatus close() override { return failedOr(inner_->close()); }

  private:
    static SystemStatus full() { return SystemError{ENOSPC, std::strerror(ENOSPC)}; }
    SystemStatus failedOr(SystemStatus inner) const { return failed_ ? full() : inner; }

    std::unique_ptr<OutputFile> inner_;
    std::size_t space_;
    bool failed_ = false;
};

// An input file whose reads, and its end, are file operations of the double.
class CountedInputFile final : public InputFile {
  public:
    CountedInputFile(std::unique_ptr<InputFile> inner, FakePlatform& platform, std::string path)
        : inner_(std::move(inner)), platform_(platform), path_(std::move(path)) {}
    // The close is journalled when the file is destroyed. A destructor has no way to report a
    // fault, so one planned for this operation shows in the journal alone. The platform must still
    // exist at this point.
    ~CountedInputFile() override { platform_.fileOperation(FileOperationKind::kClose, path_); }

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        if (platform_.fileOperation(FileOperationKind::kRead, path_)) {
            return platform_.faultError();
        }
        return noted(inner_->readAt(offset, buffer, size));
    }
    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        if (platform_.fileOperation(FileOperationKind::kRead, path_)) {
            return platform_.faultError();
        }
        return noted(inner_->readCurrentAt(offset, buffer, size));
    }

  private:
    // Marks the read that was just journalled as failed when the error came from a layer below,
    // such as a planned failure or a locked range, and hands the result on unchanged.
    SystemResult<std::size_t> noted(SystemResult<std::size_t> read) {
        if (!read) {
            platform_.fileOperationFailed();
        }
        return read;
    }

    std::unique_ptr<InputFile> inner_;
    FakePlatform& platform_;
    std::string path_;
};

// An output file whose calls are file operations of the double. A failed one
// stays failed, as the platform's files do.
class CountedOutputFile final : public OutputFile {
  public:
    CountedOutputFile(std::unique_ptr<OutputFile> inner, FakePlatform& platform, std::string path)
        : inner_(std::move(inner)), platform_(platform), path_(std::move(path)) {}
    // A file dropped without a call to close still gets its close journalled; after an explicit
    // close this does nothing more, because of `closed_`.
    ~CountedOutputFile() override { static_cast<void>(close()); }

    SystemStatus write(std::string_view bytes) override {
        return pass(
            FileOperationKind::kWrite, [&] { return inner_->write(bytes); }, bytes);
    }
    SystemStatus flush() override {
        return pass(FileOperationKind::kFlush, [&] { return inner_->flush(); });
    }
    SystemStatus sync() override {
        return pass(FileOperationKind::kSync, [&] { return inner_->sync(); });
    }
    SystemStatus close() override {
        // A repeated close gives the first one's outcome and is not counted again, so it cannot
        // shift the number of a later operation.
        if (closed_) {
            return outcome();
        }
        closed_ = true;
        const bool faulted = platform_.fileOperation(FileOperationKind::kClose, path_);
        // The real file is closed even when the close is planned to fail, so that its descriptor
        // is released. An earlier failure takes precedence over both the fault and the result of
        // this call.
        const SystemStatus closed = inner_->close();
        if (!failure_ && faulted) {
            failure_ = platform_.faultError();
        }
        if (!failure_ && !closed) {
            failure_ = closed.error();
        }
        // A planned fault has already been marked by fileOperation; this marks the close that
        // fails through an earlier error or the real file's own.
        if (failure_ && !faulted) {
            platform_.fileOperationFailed();
        }
        return outcome();
    }

  private:
    SystemStatus outcome() const { return failure_ ? SystemStatus(*failure_) : SystemStatus(); }

    // The common path of write, flush and sync: journal the call, then run it unless the file has
    // failed. `bytes` goes into the journal only, and is given by write alone.
    template <typename Call>
    SystemStatus pass(FileOperationKind kind, Call call, std::string_view bytes = {}) {
        // Use after close is an error of its own that is neither counted nor kept as the file's
        // failure.
        if (closed_) {
            return SystemError{EBADF, std::strerror(EBADF)};
        }
        // fileOperation stands first in the condition because it must run even on a file that has
        // failed: such calls still take a number and a journal entry, though the inner file is no
        // longer touched. The first failure is the one kept.
        if (platform_.fileOperation(kind, path_, bytes) && !failure_) {
            failure_ = platform_.faultError();
        }
        if (failure_) {
            platform_.fileOperationFailed();
            return outcome();
        }
        if (const SystemStatus done = call(); !done) {
            failure_ = done.error();
            platform_.fileOperationFailed();
        }
        return outcome();
    }

    std::unique_ptr<OutputFile> inner_;
    FakePlatform& platform_;
    std::string path_;
    bool closed_ = false;
    std::optional<SystemError> failure_;
};

}  // namespace

std::string describe(const FileOperation& operation) {
    // Indexed by the numeric value of the kind, so the names must stay in the order of
    // FileOperationKind's enumerators, with a new name for each kind added.
    static constexpr const char* kNames[] = {
        "open",   "open for writing", "read", "write", "flush", "close",
        "rename", "remove",           "stat", "list",  "sync",  "replace"};
    return std::string(kNames[static_cast<int>(operation.kind)]) + " " + operation.path;
}

FakePlatform::FakePlatform() : PlatformWrapper(posixPlatform()) {
    program = path("bin/ZAVI.EXE");
}

// An absolute argument replaces the root instead of being put below it, as std::filesystem's "/"
// operator does.
std::string FakePlatform::path(std::string_view relative) const {
    return (root() / relative).string();
}

// Like readFile and exists, this goes around fileOperation, so a test can prepare and inspect
// files without changing the count that failingOperation refers to.
void FakePlatform::writeFile(std::string_view relative, std::string_view bytes) const {
    writeFileBytes(root() / relative, bytes);
}

std::optional<std::string> FakePlatform::readFile(std::string_view relative) const {
    return readFileBytes(root() / relative);
}

bool FakePlatform::exists(std::string_view relative) const {
    return std::filesystem::exists(root() / relative);
}

SystemError FakePlatform::faultError() const {
    return SystemError{faultErrno, std::strerror(faultErrno)};
}

std::vector<Event> FakePlatform::eventsOf(Event::Kind kind) const {
    std::vector<Event> events;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(events),
                 [&](const Event& event) { return event.kind == kind; });
    return events;
}

// One element per call of writeStdout, which shows how the output was divided; `stdoutBytes` holds
// the same output run together.
std::vector<std::string> FakePlatform::stdoutWrites() const {
    std::vector<std::string> writes;
    for (const Event& write : eventsOf(Event::Kind::kStdout)) {
        writes.push_back(write.bytes);
    }
    return writes;
}

// Emptying `fileOperations` also restarts the numbering, so failingOperation then counts from this
// point. The virtual clock, the keys already read and the fault tables stay as they are.
void FakePlatform::clearRecords() {
    journal.clear();
    fileOperations.clear();
    stdoutBytes.clear();
    standardError.clear();
    tones.clear();
    sleeps.clear();
    opened.clear();
    cells.frames.clear();
}

// Returns true when the caller must fail the operation instead of doing it. Callers ask before
// they act, so a faulted operation, or one at which the process ends, has had no effect on disk;
// the exception is a close, where the output file closes its inner file all the same.
bool FakePlatform::fileOperation(FileOperationKind kind, std::string_view path,
                                 std::string_view bytes) {
    fileOperations.push_back(FileOperation{kind, std::string(path)});
    note(Event{.file = fileOperations.back(), .bytes = std::string(bytes)});
    // The new operation is already in the list, so counting starts at 1: failingOperation 3 hits
    // the third one, and 0 matches none. Operations after that one pass again.
    if (fileOperations.size() != failingOperation) {
        return false;
    }
    // Stands for a program killed at this point: _exit runs no destructors and flushes no stdio
    // buffers, so no clean-up code can tidy up first.
    if (faultEffect == FaultEffect::kExit) {
        ::_exit(kKilledExitCode);
    }
    journal.back().failed = true;
    return true;
}

// Marks the latest file event, searching backwards because output, a tone or a sleep may have been
// journalled since. It must therefore be called before the next file operation is recorded, or the
// mark lands on the wrong one.
void FakePlatform::fileOperationFailed() {
    for (auto event = journal.rbegin(); event != journal.rend(); ++event) {
        if (event->kind == Event::Kind::kFile) {
            event->failed = true;
            return;
        }
    }
}

// Relative paths are resolved against the double's working directory rather than that of the test
// process. An empty path stays empty instead of turning into that directory. The journal keeps the
// path as the caller gave it.
std::string FakePlatform::onDisk(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return std::string(path);
    }
    return joinHostPath(*currentDirectory(), path);
}

Opened<InputFile> FakePlatform::openRead(std::string_view path, LockCheck lock) {
    if (fileOperation(FileOperationKind::kOpenRead, path)) {
        return faultError();
    }
    // The value is the number of opens still to fail: with 2, two opens fail and the third goes
    // through. An entry that has reached 0 stays in the table without effect.
    if (auto fault = findFault(failOpens, path); fault != failOpens.end() && fault->second > 0) {
        --fault->second;
        fileOperationFailed();
        return faultError();
    }
    // Applies just to callers that ask for the lock check; others open the file even while it is
    // held. The lock ends when the virtual clock reaches the given time.
    if (auto held = findFault(lockedUntil, path); lock == LockCheck::kFailIfWriteLocked &&
                                                  held != lockedUntil.end() &&
                                                  virtualMilliseconds < held->second) {
        fileOperationFailed();
        return platformError(kLockedByAnotherProgram);
    }
    Opened<InputFile> file =
        filesInMemory ? openInMemory(path) : PlatformWrapper::openRead(onDisk(path), lock);
    if (!file) {
        fileOperationFailed();
        return file;
    }
    // Recorded after the checks and the open itself, so `opened` lists successful opens, by
    // upper-cased name without the folder.
    opened.push_back(faultName(path));
    std::unique_ptr<InputFile> inner = std::move(file);
    // Files in memory are left out here because openInMemory has already handed them their plan; a
    // second layer would apply it twice.
    if (auto plan = findFault(readPlans, path); plan != readPlans.end() && !filesInMemory) {
        inner = std::make_unique<PlannedFile>(std::move(inner), plan->second, faultError());
    }
    // This layer goes around the plan's, so a lock is tested against the size asked for, before
    // the plan shortens it. A read of 200 bytes at 0 meets a lock at byte 100 even if the plan
    // allows 50 bytes at a time.
    if (auto ranges = findFault(lockedRanges, path); ranges != lockedRanges.end()) {
        inner = std::make_unique<LockedRangesFile>(std::move(inner), ranges->second,
                                                   virtualMilliseconds);
    }
    return std::make_unique<CountedInputFile>(std::move(inner), *this, std::string(path));
}

Opened<InputFile> FakePlatform::openInMemory(std::string_view path) {
    // The file is found by the exact path, case included, unlike its read plan, which is matched
    // by name alone.
    const auto found = memoryFiles.find(std::string(path));
    if (found == memoryFiles.end()) {
        return SystemError{ENOENT, std::strerror(ENOENT)};
    }
    const auto plan = findFault(readPlans, path);
    return memoryFile(found->second, plan == readPlans.end() ? ReadPlan{} : plan->second);
}

Opened<OutputFile> FakePlatform::openWrite(std::string_view path, WriteMode mode,
                                           IfMissing ifMissing) {
    if (fileOperation(FileOperationKind::kOpenWrite, path)) {
        return faultError();
    }
    // fileOperation has just added this open as the last event, so the flag must be set before
    // anything else is journalled. An open that fails by its number returns earlier and does not
    // get it.
    journal.back().appends = mode == WriteMode::kAppend;
    // Files in memory are for reading: with filesInMemory set, opening for writing fails with the
    // planned error, whatever the name. Appends have a fault table of their own; the other modes
    // use failCreates.
    if (filesInMemory || listed(mode == WriteMode::kAppend ? failAppends : failCreates, path)) {
        fileOperationFailed();
        return faultError();
    }
    return counted(PlatformWrapper::openWrite(onDisk(path), mode, ifMissing), path);
}

Opened<OutputFile> FakePlatform::createNewFile(std::string_view path,
                                               const std::optional<FileAttributes>& like) {
    if (fileOperation(FileOperationKind::kOpenWrite, path)) {
        return faultError();
    }
    if (filesInMemory || listed(failCreates, path)) {
        fileOperationFailed();
        return faultError();
    }
    return counted(PlatformWrapper::createNewFile(onDisk(path), like), path);
}

// Finishes openWrite and createNewFile. The disk-space layer goes inside the counting one, so that
// running out of space is marked in the journal and kept as the file's failure. The space is
// copied for the file being opened, and what it uses is not taken off the table's value.
Opened<OutputFile> FakePlatform::counted(Opened<OutputFile> file, std::string_view path) {
    if (!file) {
        fileOperationFailed();
        return file;
    }
    std::unique_ptr<OutputFile> inner = std::move(file);
    if (auto space = findFault(diskSpace, path); space != diskSpace.end()) {
        inner = std::make_unique<FullDiskFile>(std::move(inner), space->second);
    }
    return std::make_unique<CountedOutputFile>(std::move(inner), *this, std::string(path));
}

// Journalled as a kReplace without its bytes. No OutputFile layer is involved, so the limits in
// `diskSpace` do not apply, while failCreates does.
SystemStatus FakePlatform::replaceFile(std::string_view path, std::string_view bytes) {
    if (fileOperation(FileOperationKind::kReplace, path)) {
        return faultError();
    }
    if (filesInMemory || listed(failCreates, path)) {
        fileOperationFailed();
        return faultError();
    }
    return succeeded(PlatformWrapper::replaceFile(onDisk(path), bytes));
}

// A planned fault cannot be returned as an error here, so it shows as a default WriteTarget; the
// other queries answer it with nothing or false.
WriteTarget FakePlatform::writeTarget(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return WriteTarget{};
    }
    return PlatformWrapper::writeTarget(onDisk(path));
}

std::optional<FileAttributes> FakePlatform::fileAttributes(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return std::nullopt;
    }
    std::optional<FileAttributes> attributes = PlatformWrapper::fileAttributes(onDisk(path));
    // Called for its mark alone: an empty answer makes the journalled query a failed one. readLink
    // and canonicalPath do the same.
    succeeded(attributes.has_value());
    return attributes;
}

SystemStatus FakePlatform::syncDirectory(std::string_view path) {
    if (fileOperation(FileOperationKind::kSync, path)) {
        return faultError();
    }
    return succeeded(PlatformWrapper::syncDirectory(onDisk(path)));
}

std::optional<std::string> FakePlatform::readLink(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return std::nullopt;
    }
    std::optional<std::string> link = PlatformWrapper::readLink(onDisk(path));
    succeeded(link.has_value());
    return link;
}

std::optional<std::string> FakePlatform::canonicalPath(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return std::nullopt;
    }
    std::optional<std::string> canonical = PlatformWrapper::canonicalPath(onDisk(path));
    succeeded(canonical.has_value());
    return canonical;
}

SystemStatus FakePlatform::remove(std::string_view path) {
    if (fileOperation(FileOperationKind::kRemove, path)) {
        return faultError();
    }
    if (filesInMemory) {
        fileOperationFailed();
        return faultError();
    }
    return succeeded(PlatformWrapper::remove(onDisk(path)));
}

SystemStatus FakePlatform::rename(std::string_view from, std::string_view to) {
    if (fileOperation(FileOperationKind::kRename, from)) {
        return faultError();
    }
    // The fault table is matched against the new name, while the journal records the old one. A
    // rename of "A.TMP" to "A.DAT" is made to fail by listing "A.DAT" in failRenames.
    if (filesInMemory || listed(failRenames, to)) {
        fileOperationFailed();
        return faultError();
    }
    return succeeded(PlatformWrapper::rename(onDisk(from), onDisk(to)));
}

// An absent path is an ordinary answer and is not marked as a failure in the journal; a planned
// fault is marked and reads as absent.
bool FakePlatform::pathExists(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return false;
    }
    return filesInMemory ? memoryFiles.count(std::string(path)) > 0
                         : PlatformWrapper::pathExists(onDisk(path));
}

bool FakePlatform::isExecutableFile(std::string_view path) {
    if (fileOperation(FileOperationKind::kStat, path)) {
        return false;
    }
    return !filesInMemory && PlatformWrapper::isExecutableFile(onDisk(path));
}

std::optional<std::vector<std::string>> FakePlatform::listDirectory(std::string_view path) {
    if (fileOperation(FileOperationKind::kList, path)) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> names =
        filesInMemory ? std::nullopt : PlatformWrapper::listDirectory(onDisk(path));
    // With files in memory there is no directory to list, so the call gives nothing and counts as
    // failed, rather than giving an empty list.
    succeeded(names.has_value());
    return names;
}

std::optional<std::string> FakePlatform::currentDirectory() {
    return workingDirectory.empty() ? root().string() : workingDirectory;
}

// Looks in the double's own table alone, so variables set in the shell that runs the tests have no
// influence.
std::optional<std::string> FakePlatform::environment(std::string_view name) {
    auto found = env.find(std::string(name));
    return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void FakePlatform::writeStdout(std::string_view bytes) {
    stdoutBytes.append(bytes);
    // Events without a file are filled in member by member: built with
    // designated initialisers, GCC 12 at -O3 takes the empty FileOperation's
    // string for uninitialised and warns.
    Event written;
    written.kind = Event::Kind::kStdout;
    written.bytes = std::string(bytes);
    note(std::move(written));
    // The copy is opened at the first output, which empties an older file. It is flushed after
    // each write because a process ended by _exit, as with FaultEffect::kExit, would lose what is
    // still buffered.
    if (!stdoutCopy.empty()) {
        if (!stdoutCopy_.is_open()) {
            stdoutCopy_.open(stdoutCopy, std::ios::binary | std::ios::trunc);
        }
        stdoutCopy_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        stdoutCopy_.flush();
    }
}

std::unique_ptr<TextScreen> FakePlatform::openTextScreen() {
    // Cells are used only if the double is also a terminal. That screen draws into the double's
    // `cells`, where the test finds its frames; the other one works through the platform itself.
    if (consoleCells && terminal) {
        return std::make_unique<CellBufferScreen>(cells);
    }
    return std::make_unique<TerminalScreen>(*this);
}

// Row and column are 0-based, and the cells lie row after row, so row 2, column 5 starts at 2 *
// kColumns + 5. The caller must keep the run within the buffer, as nothing is clipped.
void FakeCellScreen::writeCells(int row, int column, const std::uint16_t* written, int count) {
    std::copy(written, written + count,
              cells.begin() + static_cast<std::ptrdiff_t>(row * kColumns + column));
    cellsWritten += static_cast<std::size_t>(count);
}

void FakeCellScreen::endFrame(int row, int column) {
    cursorRow = row;
    cursorColumn = column;
    // Keeps a full copy of the cells. The buffer itself is not cleared, so the next frame starts
    // from this one and needs to write only what changes.
    frames.push_back(Frame{cells, row, column});
}

int FakePlatform::readByte() {
    // Runs before the end of the keys is checked, so it is also called for a read that finds none
    // left.
    if (beforeEachKey) {
        beforeEachKey();
    }
    if (nextKey_ >= keys.size()) {
        return -1;
    }
    // Without the cast, a key byte of 0xFF would become -1 where char is signed, and be taken for
    // the end of the input.
    return static_cast<unsigned char>(keys[nextKey_++]);
}

int FakePlatform::readByteWithin(int milliseconds) {
    // `lateKeys` holds positions in `keys`. The entry is removed as it is met, so the key is late
    // once: with position 2 listed, the read for the third key times out after `milliseconds` of
    // virtual time and the next read delivers it. A key that is not late arrives without moving
    // the clock.
    if (lateKeys.erase(nextKey_) > 0) {
        virtualMilliseconds += milliseconds;
        return kNoByteYet;
    }
    return readByte();
}

// The real lock and the real signal-time removal, on the double's files.
void FakePlatform::setRemovedOnSignal(std::string_view path) {
    PlatformWrapper::setRemovedOnSignal(path.empty() ? std::string() : onDisk(path));
}

// Neither this nor setRemovedOnSignal is counted as a file operation, so they do not shift the
// number that failingOperation names.
Platform::DirectoryLock FakePlatform::lockDirectory(std::string_view path) {
    return PlatformWrapper::lockDirectory(onDisk(path));
}

namespace {

// A watch that reports the double's script on its virtual clock.
class ScriptedWatch final : public DirectoryWatch {
  public:
    explicit ScriptedWatch(FakePlatform& platform) : platform_(platform) {}

    WatchReport waitForChange(int milliseconds) override {
        WatchReport report;
        // Once the script is used up a wait would have no end, so the watch asks for the end and
        // lets the code under test leave its loop.
        if (platform_.nextHappening == platform_.watchScript.size()) {
            report.endRequested = true;
            return report;
        }
        const long at = platform_.watchScript[platform_.nextHappening].at;
        // A negative time waits without limit. At clock 1000, a wait of 200 for a happening at
        // 1500 gives an empty report and leaves the clock at 1200; a happening at exactly 1200
        // would be reported.
        if (milliseconds >= 0 && at > platform_.virtualMilliseconds + milliseconds) {
            platform_.virtualMilliseconds += milliseconds;
            return report;
        }
        // Happenings of the same moment go into one report, as changes that arrive together; the
        // loop's work is done by take, which stops it after an end or a loss.
        while (platform_.nextHappening < platform_.watchScript.size() &&
               platform_.watchScript[platform_.nextHappening].at == at && take(report)) {
        }
        return report;
    }

    WatchReport gatherFor(int milliseconds) override {
        WatchReport report;
        // The deadline is fixed at the start, so changes that keep coming do not prolong the
        // gathering. An end or a loss returns early, with the clock left at that happening;
        // otherwise the full time passes, even with nothing to report.
        const long deadline = platform_.virtualMilliseconds + milliseconds;
        while (platform_.nextHappening < platform_.watchScript.size() &&
               platform_.watchScript[platform_.nextHappening].at <= deadline) {
            if (!take(report)) {
                return report;
            }
        }
        platform_.virtualMilliseconds = deadline;
        return report;
    }

    std::int64_t steadyMilliseconds() override { return platform_.virtualMilliseconds; }

  private:
    // Reports the next happening; false when it ends the wait at once.
    bool take(WatchReport& report) {
        WatchHappening& happening = platform_.watchScript[platform_.nextHappening++];
        // The clock moves before the callback runs, so what the callback journals carries the
        // happening's time. It does not go back for a happening that is already overdue.
        platform_.virtualMilliseconds = std::max(platform_.virtualMilliseconds, happening.at);
        // The callback comes before the report, so it can make the change on disk that the report
        // then announces.
        if (happening.before) {
            happening.before();
        }
        if (happening.change) {
            report.changes.push_back(*happening.change);
        }
        report.endRequested = happening.end;
        report.lost = happening.lost;
        return !happening.end && !happening.lost;
    }

    // The place in the script is kept in the platform, so a watch opened later carries on where
    // the one before it stopped.
    FakePlatform& platform_;
};

}  // namespace

std::unique_ptr<DirectoryWatch> FakePlatform::watchDirectories(
    const std::vector<std::string>& directories) {
    if (watchScripted) {
        // A watch on no directories neither uses up a planned failure nor appears in
        // `watchedDirectories`, but it still follows the script.
        if (!directories.empty()) {
            if (failingWatches > 0) {
                --failingWatches;
                return nullptr;
            }
            watchedDirectories.push_back(directories);
        }
        return std::make_unique<ScriptedWatch>(*this);
    }
    std::vector<std::string> onDisks;
    for (const std::string& directory : directories) {
        onDisks.push_back(onDisk(directory));
    }
    return systemWatcher_->watchDirectories(onDisks);
}

void FakePlatform::tone(int hertz, int milliseconds) {
    tones.push_back({hertz, milliseconds});
    Event sounded;
    sounded.kind = Event::Kind::kTone;
    sounded.hertz = hertz;
    sounded.milliseconds = milliseconds;
    // Noted before the clock moves, so the event carries the time the tone starts: at 100, a tone
    // of 50 ms is stamped 100 and what follows it 150. No real time passes; sleepMilliseconds
    // works the same way.
    note(std::move(sounded));
    virtualMilliseconds += milliseconds;
}

void FakePlatform::sleepMilliseconds(int milliseconds) {
    sleeps.push_back(milliseconds);
    Event slept;
    slept.kind = Event::Kind::kSleep;
    slept.milliseconds = milliseconds;
    note(std::move(slept));
    virtualMilliseconds += milliseconds;
}

void FakePlatform::note(Event event) {
    event.at = virtualMilliseconds;
    journal.push_back(std::move(event));
}

// Marks the last file operation as failed if `done` is false, and passes the value through so that
// callers can return it directly.
bool FakePlatform::succeeded(bool done) {
    if (!done) {
        fileOperationFailed();
    }
    return done;
}

SystemStatus FakePlatform::succeeded(SystemStatus done) {
    succeeded(done.ok());
    return done;
}

}  // namespace zavi::testing
