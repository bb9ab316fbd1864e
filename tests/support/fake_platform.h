// The platform double for in-process tests.
//
// Files are real: every path resolves inside a fresh temporary directory,
// which is also the current directory, so tests look at what a run left on
// disk. Everything else is recorded or virtual: standard output is a string,
// tones and waits are logged and advance a virtual clock, the program path,
// environment and keyboard are set by the test. Named faults make chosen file
// operations fail.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix_platform.h"

namespace zavi::testing {

struct Tone {
    int hertz;
    int milliseconds;
    bool operator==(const Tone&) const = default;
};

class FakePlatform : public PosixPlatform {
  public:
    FakePlatform();
    ~FakePlatform() override;

    // The temporary directory: the current directory of the double.
    const std::filesystem::path& root() const { return root_; }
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
    bool utf8 = true;                        // terminalIsUtf8()
    bool keyboardIsTerminal = false;         // stdinIsTerminal()
    std::string keys;                        // bytes readByte() hands out, in order
    // Positions in `keys` of bytes typed after a pause: a read with a time
    // limit that would get one reports kNoByteYet once, and the clock moves on.
    std::set<std::size_t> lateKeys;
    LocalTime clock{2026, 12, 22, 13, 5, 9, 2};  // localTime(): Tue Dec 22 13:05:09 2026

    // ---- Faults, by file name (the last path component, any letter case) -----
    std::map<std::string, int> failOpens;          // the next N openRead calls fail
    std::map<std::string, long> lockedUntil;       // write-locked until this virtual millisecond
    std::vector<std::string> failCreates;          // create() fails
    std::vector<std::string> failAppends;          // openAppend() fails
    std::map<std::string, std::size_t> diskSpace;  // writes past this many bytes fail

    // ---- What the double records ---------------------------------------------
    std::string stdoutBytes;          // everything written to standard output
    std::vector<Tone> tones;          // tone() calls
    std::vector<int> sleeps;          // sleepMilliseconds() calls
    long virtualMilliseconds = 0;     // advanced by tones and sleeps
    std::vector<std::string> opened;  // file names of successful openRead calls, in order
    bool keyInputActive = false;

    // ---- Platform ------------------------------------------------------------
    std::unique_ptr<InputFile> openRead(std::string_view path, LockCheck lock) override;
    std::unique_ptr<OutputFile> create(std::string_view path) override;
    std::unique_ptr<OutputFile> openAppend(std::string_view path) override;
    std::string currentDirectory() override;
    std::string programPath() override { return program; }
    std::optional<std::string> environment(std::string_view name) override;
    bool stdoutIsTerminal() override { return terminal; }
    bool terminalIsUtf8() override { return utf8; }
    void writeStdout(std::string_view bytes) override { stdoutBytes.append(bytes); }
    bool stdinIsTerminal() override { return keyboardIsTerminal; }
    void beginKeyInput() override { keyInputActive = true; }
    void endKeyInput() override { keyInputActive = false; }
    void setRestoreSequence(std::string_view bytes) override { restoreSequence = bytes; }
    int readByte() override;
    int readByteWithin(int milliseconds) override;
    void tone(int hertz, int milliseconds) override;
    void sleepMilliseconds(int milliseconds) override;
    LocalTime localTime() override { return clock; }

    std::string restoreSequence;

  private:
    std::filesystem::path root_;
    std::size_t nextKey_ = 0;
};

}  // namespace zavi::testing
