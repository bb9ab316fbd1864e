// The one seam between the programs and the system they run on.
//
// The programs were made for MS-DOS: share-mode files, an 80x25 colour text
// screen, single-key input, the PC speaker, the clock and the program search
// all came from DOS. Everything of that kind goes through `Platform`, so that
// the rest of the code is free functions over plain records that tests can run
// against a double (tests/support/fake_platform.h). `PosixPlatform`
// (posix/posix_platform.h) is the real thing on Linux, `MsdosPlatform`
// (msdos/msdos_platform.h) on DOS; each program's main makes the one its
// build holds (system_platform.h). What only some systems can offer is a
// seam of its own, handed only to the programs that need it: directory
// watches (directory_watch.h).
//
// The file calls that open, read, write, create, rename or remove answer with
// what they made or with the system's reason (platform/system_error.h).
//
// The file calls take host paths as the system takes them: bytes, "/"
// separated, a relative path resolved by the system against the current
// directory. They name a file exactly; finding a file whatever the letter case
// of its name, as DOS did, is built on top of them (platform/dos_files.h), and
// so is the conversion of the DOS paths the programs are given
// (platform/host_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"
#include "platform/terminal_charset.h"

namespace zavi {

class TextScreen;

// A regular file open for reading. It has no read position of its own: every
// read names its offset, so a failed read cannot disturb the next one.
// Sequential, buffered reading is platform/byte_source.h.
class InputFile {
  public:
    virtual ~InputFile() = default;
    // Reads up to `size` bytes from byte `offset` on. Returns how many arrived,
    // 0 at or past the end of the file, or why the read failed. Fewer bytes
    // than asked may arrive before the end; only 0 says it is reached.
    virtual SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                             std::size_t size) = 0;
    // Reads as readAt does, from the file as it is now rather than from what
    // an implementation kept of it since the open: for a record that another
    // program may have changed meanwhile.
    virtual SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                                    std::size_t size) {
        return readAt(offset, buffer, size);
    }
};

// A file open for writing. Writes are buffered; `close` hands the rest to the
// system. Once any write has failed, every later call reports that failure
// too, with its reason, so a caller may test only the result of `close`.
class OutputFile {
  public:
    virtual ~OutputFile() = default;
    virtual SystemStatus write(std::string_view bytes) = 0;
    // Hands buffered bytes to the system in one write.
    virtual SystemStatus flush() = 0;
    // Flushes and waits until everything written is on the disk itself, so
    // that it outlasts a crash of the system. A file with no disk beneath it
    // (a test's file in memory) is there once flushed.
    virtual SystemStatus sync() { return flush(); }
    // Flushes and closes; fails when anything written since opening was
    // lost. The destructor closes too, ignoring the outcome.
    virtual SystemStatus close() = 0;
};

// How an open for reading treats a lock another program holds on the file.
enum class LockCheck {
    kIgnore,             // open whatever others do with the file
    kFailIfWriteLocked,  // an advisory write lock held by another process fails the open
};

// What an open for writing does with the file's contents.
enum class WriteMode {
    kTruncate,  // the file starts empty
    kAppend,    // every write goes to its end
};

// What an open for writing does when the file does not exist.
enum class IfMissing {
    kFail,
    kCreate,
};

// What a replacement file takes over from the file it replaces.
struct FileAttributes {
    std::uint32_t mode = 0;  // the permission bits, setuid, setgid and sticky included
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// Where a write under a path lands, as the writes themselves find it.
struct WriteTarget {
    // The file's path after every symbolic link the writes follow, with its
    // directory absolute and free of links, "." and ".."; nothing when the
    // way cannot be followed (a link refused, unreadable or in a loop, a
    // directory missing). The file itself need not exist.
    std::optional<std::string> path;
    // Why nothing is written there; nothing when the rule allows the write
    // (which may still fail for another reason).
    std::optional<Refusal> refusal;
};

// Local calendar time, for time stamps.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 Sunday to 6 Saturday
    // Local time minus universal time, in minutes (60 for UTC+01:00).
    int utcOffsetMinutes = 0;
};

// The size of a terminal, in character cells.
struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // ---- Files -------------------------------------------------------------
    // Files and links. Every call that opens a file, for reading or for
    // writing, and every call that creates, replaces, renames or removes
    // one, follows a symbolic link (the file's own name or a directory on
    // the way) that neither this process's effective user nor root owns only
    // when the link's owner could have done the same without it: for a
    // write, the file it leads to belongs to the link's owner, or lies, as
    // its only name, in a directory of the link's owner (who could replace
    // it there anyway); a new file, or a name that is renamed or removed,
    // lands in a directory of the link's owner. For a read, the file belongs
    // to the link's owner or everybody may read it. Where the system lets
    // anybody make a hard link to any file (fs.protected_hardlinks is off),
    // a regular file with more than one name is taken only when nobody but
    // the owner of the directory that holds it may write there and that
    // owner is root, this process's effective user or the file's owner, or,
    // for a read, when everybody may read it. So a user who may write a
    // directory on the way cannot make a program that root runs read or
    // write a file that user could not. Writes go to regular files alone: a
    // directory, FIFO, device or socket under the name is refused without
    // being opened for writing. A refusal comes before a byte is read or
    // written, as kForeignLink or kNotARegularFile with the Refusal in the
    // error; writeTarget tells it without trying.
    // Opens an existing regular file for reading, taking no lock and denying
    // nothing. It cannot be opened when it is missing or not readable (the
    // system's reason), refused by the rule above (kForeignLink), not a
    // regular file (a directory, FIFO, device or socket: kNotARegularFile),
    // or write-locked by another process under kFailIfWriteLocked
    // (kLockedByAnotherProgram). Opening never blocks.
    virtual Opened<InputFile> openRead(std::string_view path, LockCheck lock) = 0;
    Opened<InputFile> openRead(std::string_view path) { return openRead(path, LockCheck::kIgnore); }
    // Opens a file for writing, emptied or for appending, creating it when
    // missing only under IfMissing::kCreate. A write the rule above refuses
    // fails with kForeignLink or kNotARegularFile. Opening never blocks.
    virtual Opened<OutputFile> openWrite(std::string_view path, WriteMode mode,
                                         IfMissing ifMissing) = 0;
    // Creates a file for writing that does not exist yet: nothing may stand
    // under the path, not even a symbolic link, so the file is a new one that
    // nothing else shares. With `like`, it gets that mode, and that owner and
    // group as far as the system lets this process give them (the owner and
    // group are taken over where permitted, else the group alone, else
    // neither); it is never readable by more than the owner before that.
    // Without `like`, it gets the usual mode of a new file. After a failure
    // nothing is left under the path.
    virtual Opened<OutputFile> createNewFile(std::string_view path,
                                             const std::optional<FileAttributes>& like) = 0;
    // Where a write under `path` lands, and why it is refused, by the rule
    // above; a test of the path, that opens nothing for writing.
    virtual WriteTarget writeTarget(std::string_view path) = 0;
    // The attributes of the file the path names, after symbolic links;
    // nothing when it cannot be told.
    virtual std::optional<FileAttributes> fileAttributes(std::string_view path) = 0;
    // Waits until the entries of the directory `path` names (files created,
    // renamed or removed in it) are on the disk itself. A file system that
    // keeps no such order (it refuses to sync a directory) counts as success.
    virtual SystemStatus syncDirectory(std::string_view path) = 0;
    // What the symbolic link `path` holds, as it holds it (relative to the
    // link's directory unless it starts with "/"); an empty text when the
    // path is no symbolic link or names nothing; nothing when it cannot be
    // told (the link cannot be read, or a directory on the way cannot be
    // searched).
    virtual std::optional<std::string> readLink(std::string_view path) = 0;
    // Replaces the whole file `path` by `bytes` so that a reader sees the old
    // file or the new one, never part of either: the bytes go to a new file
    // beside it, reach the disk, and that file is renamed over `path`. The
    // new file takes the mode (and, where the system lets this process give
    // them, the owner and group) of the file it replaces; a file that did not
    // exist gets the usual mode of a new file. A symbolic link stays one: the
    // file it leads to is the one replaced. After a failure `path` is as it
    // was and nothing is left beside it.
    virtual SystemStatus replaceFile(std::string_view path, std::string_view bytes) = 0;
    // The absolute path of an existing file or directory with every symbolic
    // link and every "." and ".." part resolved; nothing when it does not
    // exist or cannot be resolved.
    virtual std::optional<std::string> canonicalPath(std::string_view path) = 0;
    // Removes a file.
    virtual SystemStatus remove(std::string_view path) = 0;
    // Replaces `to` by `from` in one step: a reader of `to` sees the old file or
    // the new one, whole. After a failure `to` is as it was.
    virtual SystemStatus rename(std::string_view from, std::string_view to) = 0;
    // True when something (file, directory, link) exists under the path.
    virtual bool pathExists(std::string_view path) = 0;
    // True when the path names an existing regular file that may be executed.
    virtual bool isExecutableFile(std::string_view path) = 0;
    // The names in a directory ("." and ".." left out), in no particular
    // order; nothing when it cannot be read.
    virtual std::optional<std::vector<std::string>> listDirectory(std::string_view path) = 0;
    // The current directory as the system names it, without a trailing
    // separator; nothing when the system cannot tell (it was removed, or its
    // path is too long). Only for showing a full path: file calls take
    // relative paths as they are.
    virtual std::optional<std::string> currentDirectory() = 0;

    // ---- Process -----------------------------------------------------------
    // The absolute path of the running program as the system gives it, or an
    // empty text when the system cannot tell.
    virtual std::string programPath() = 0;
    // An environment variable, or nothing when it is not set.
    virtual std::optional<std::string> environment(std::string_view name) = 0;

    // ---- Console -----------------------------------------------------------
    // True when standard output is a terminal; the text screen draws only then.
    virtual bool stdoutIsTerminal() = 0;
    // The character set the terminal is sent (platform/terminal_charset.h),
    // which code page 437 is converted to: the one ZAVI_CHARSET names, else
    // UTF-8 for a UTF-8 locale and ASCII stand-ins for any other, the C and
    // POSIX locales too (code page 437 on DOS).
    virtual const TerminalCharset& terminalCharset() = 0;
    // The size of the terminal on standard output; nothing when standard
    // output is no terminal or the terminal does not tell its size.
    virtual std::optional<TerminalSize> terminalSize() = 0;
    // Writes bytes to standard output as they are (screen sequences and
    // standard-output texts share this one stream, in order).
    virtual void writeStdout(std::string_view bytes) = 0;
    // Writes a message to standard error, apart from the program's output,
    // as the terminal may show it: a text from the system or a command line
    // (a path, a value it quotes) whose control characters, the line end
    // aside, become stand-ins (TerminalCharset::hostText on POSIX systems;
    // on DOS, where texts are code page 437, with CR LF line ends), so that
    // what it quotes cannot steer the terminal. A failure is ignored, as
    // there is nowhere left to report it.
    virtual void writeStandardError(std::string_view message) = 0;
    // The 80x25 text screen of the console on standard output
    // (text_screen.h), as this system draws it: on a terminal, with
    // sequences through standard output (a TerminalScreen); on the DOS
    // console, into its text buffer (a CellBufferScreen). Without a terminal
    // or console, one that draws nothing and writes only the standard-output
    // texts.
    virtual std::unique_ptr<TextScreen> openTextScreen() = 0;
    // True when standard input is a terminal.
    virtual bool stdinIsTerminal() = 0;
    // Puts a terminal on standard input into single-key mode (no echo, no line
    // buffering) and arranges that the terminal is restored on every way out,
    // signals and hang-up included. A stop (Ctrl-Z) restores it the same way;
    // when the program is continued, single-key mode is taken up again and the
    // next read reports kContinued. Does nothing to a stdin that is no terminal.
    virtual void beginKeyInput() = 0;
    // Restores the terminal's modes as they were before beginKeyInput.
    virtual void endKeyInput() = 0;
    // Bytes written to standard output on every way out after beginKeyInput
    // (for example: reset scroll region and colours). Replaces any earlier text.
    virtual void setRestoreSequence(std::string_view bytes) = 0;
    // The next byte from standard input, or -1 at its end, or kContinued.
    virtual int readByte() = 0;

    // ---- Console: timed reads, stop and continue ----------------------------
    // What the reads return besides a byte (0 to 255) and -1 for the end.
    static constexpr int kNoByteYet = -2;  // nothing arrived within the time limit
    // The program was stopped and continued since the last read: the terminal
    // is in single-key mode again, but what the screen showed must be drawn anew.
    static constexpr int kContinued = -3;
    // The next byte from standard input if one arrives within `milliseconds`;
    // -1 at its end, kNoByteYet when none came in time, or kContinued.
    virtual int readByteWithin(int milliseconds) = 0;

    // ---- Session -----------------------------------------------------------
    // A file that an end by a signal removes once beginKeyInput has been called
    // (Ctrl-C, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE). One at a time: a new path
    // replaces the one before; the empty path names none. The program's own
    // ends decide for themselves.
    virtual void setRemovedOnSignal(std::string_view path) = 0;

    enum class DirectoryLock {
        kTaken,          // this process now holds the directory's lock
        kHeldElsewhere,  // another process holds it
        kUnavailable,    // the directory cannot be opened; no lock is held
    };
    // Takes the exclusive lock of the directory `path` names, without waiting.
    // The lock belongs to what the name resolves to, so names that reach one
    // directory through symbolic links share it. A lock held before on another
    // directory is given up; one held on the same directory is kept. The lock
    // lasts until unlockDirectory or the end of the process, however it ends.
    virtual DirectoryLock lockDirectory(std::string_view path) = 0;
    virtual void unlockDirectory() = 0;

    // ---- Sound and time ----------------------------------------------------
    // Sounds a tone of `hertz` for `milliseconds`, then silence; the call lasts
    // that long. Where no speaker can be driven, rings the terminal bell.
    virtual void tone(int hertz, int milliseconds) = 0;
    // Waits this long.
    virtual void sleepMilliseconds(int milliseconds) = 0;
    // The time on a steady clock, in milliseconds from a start of its own,
    // unmoved by changes of the calendar time: for pacing what a screen
    // shows. Its steps may be coarse: a few milliseconds on Linux, the
    // BIOS's 55 on DOS.
    virtual std::int64_t steadyMilliseconds() = 0;
    // The local date and time now.
    virtual LocalTime localTime() = 0;
};

}  // namespace zavi
