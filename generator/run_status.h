// How the steps of a run report a fatal failure.
//
// Each step of a run takes what it needs and returns what it produced, or a
// Failure: the error state the report gives it and the file it names. A
// failure ends the run at once: the driver hands it to reportFatalError
// (error_report.h) with the few facts of the run the report quotes.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace zavi {

enum ErrorState : int {
    kConfigNotOpened = 1,           // ZAVI.CFG beside the program
    kDropFileNotOpened = 2,         // SFDOORS.DAT in the current directory
    kArgumentsGiven = 3,            // the program takes no command-line arguments
    kSpeedFileNotCreated = 4,       // ZAVI<node>.DAT in the work directory
    kStatusFileNotOpened = 5,       // SFWHOSON.DAT, after 7 attempts
    kUserFileNotOpened = 6,         // SFUSERS.DAT
    kPlainBulletinNotCreated = 7,   // SFNOD<node>.BBS
    kColourBulletinNotCreated = 8,  // SFNOD<node>.CLR
    kErrorLogNotOpened = 9,         // the error report's own: its log cannot be opened
    kNodeTextUnusable = 10,         // the drop file's node cannot be part of a file name
    kBulletinNotWritten = 11,       // a bulletin could not be written whole (full disk)
    kConfigNotRead = 12,            // ZAVI.CFG opened, but a read of it failed
    kDropFileNotRead = 13,          // SFDOORS.DAT opened, but a read of it failed
    kBoardNameUnusable = 14,        // ZAVI_BOARD_NAME does not fit the bulletin header
};

struct Failure {
    ErrorState state;
    // The file the failure is about, as the run built it: the host path of
    // ZAVI.CFG beside the program (or of a log that failed), the DOS path of
    // a host file built from ZAVI.CFG's directories; empty where the text
    // names none. The error texts quote it the way the system names files.
    std::string path;
    // Why the file was not written, when the platform refused it (a link
    // that another user made, or no regular file under its name).
    std::optional<WriteRefusal> refusal = std::nullopt;
};

// The outcome of a step that produces nothing: success, or its failure.
class [[nodiscard]] Status {
  public:
    Status() = default;  // success
    Status(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    // Only for a status that is not ok.
    const Failure& failure() const { return *failure_; }

  private:
    std::optional<Failure> failure_;
};

// The outcome of a step that produces a `T`: the value, or the failure.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only for a result that is ok.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Only for a result that is not ok.
    const Failure& failure() const { return *failure_; }

  private:
    std::optional<T> value_;
    std::optional<Failure> failure_;
};

}  // namespace zavi
