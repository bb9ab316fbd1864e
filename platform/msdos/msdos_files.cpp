// The file calls of the DOS platform: DOS handles through DJGPP's libc, in
// binary mode, with the share modes a multi-node board needs.
#include <dir.h>
#include <dpmi.h>
#include <fcntl.h>
#include <go32.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/movedata.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/buffered_files.h"
#include "platform/msdos/msdos_platform.h"

namespace zavi::msdos {

namespace {

// One DOS write per flush: DJGPP hands a write to DOS through its 16 KB
// transfer buffer.
constexpr std::size_t kWriteBufferSize = 16384;

// What IOCTL "get device information" sets for a device (CON, NUL, PRN)
// rather than a file.
constexpr unsigned kIsDevice = 0x80;

// The largest offset a DOS file pointer takes (positioning is signed 32-bit).
constexpr std::uint64_t kLargestOffset = 0x7FFFFFFF;

// What DOS answers a call on a file another program holds, with the errno
// DJGPP makes of each: another program's share mode keeps this one out
// (sharing violation; FreeDOS's SHARE says "access denied" instead, which
// DOS also says for other reasons), or the bytes lie in a range it has
// locked (lock violation). When the critical-error handler answered "fail",
// as this platform's does, MS-DOS may say only that (83); its extended
// error then holds the reason.
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;
constexpr int kFailedThroughCriticalError = 83;
constexpr int kGetExtendedError = 0x59;

// DOS file attributes.
constexpr int kDirectoryAttribute = 0x10;
constexpr int kVolumeAttribute = 0x08;

std::string terminated(std::string_view path) {
    return std::string(path);
}

// The reason `code` (DJGPP's errno) in DJGPP's words, without the name of
// the code that its strerror puts after them: "No such file or directory
// (ENOENT)" says "No such file or directory", as other systems say it.
SystemError dosError(int code) {
    std::string text = std::strerror(code);
    const std::size_t name = text.rfind(" (");
    if (name != std::string::npos && !text.empty() && text.back() == ')') {
        text.erase(name);
    }
    return SystemError{code, text};
}

// DOS's extended error: the reason of the last call that failed.
int extendedError() {
    __dpmi_regs regs{};
    regs.h.ah = kGetExtendedError;
    __dpmi_int(0x21, &regs);
    return regs.x.ax;
}

// DOS's words for the errors it hands its critical-error handler, from
// write-protected disk (19) to general failure (31).
constexpr int kFirstCriticalErrorCode = 19;
constexpr const char* kCriticalErrorWords[] = {
    "Write-protected disk", "Unknown unit",       "Drive not ready",
    "Unknown command",      "Data error (CRC)",   "Bad request structure length",
    "Seek error",           "Unknown media type", "Sector not found",
    "Printer out of paper", "Write fault",        "Read fault",
    "General failure",
};

// The reason of a critical error that DOS met (takeCriticalError), and for
// errno the code closest to it; nothing for one outside that range.
std::optional<SystemError> criticalErrorReason(int code) {
    if (code == kSharingViolation || code == kLockViolation) {
        return platformError(kLockedByAnotherProgram);
    }
    const int index = code - kFirstCriticalErrorCode;
    if (index < 0 || index >= static_cast<int>(std::size(kCriticalErrorWords))) {
        return std::nullopt;
    }
    return SystemError{code == kFirstCriticalErrorCode ? EROFS : EIO, kCriticalErrorWords[index]};
}

// What a call that failed met, by the critical error DOS noted during it;
// `otherwise` when DOS noted none.
SystemError criticalErrorOr(SystemError otherwise) {
    if (const std::optional<int> critical = takeCriticalError()) {
        if (std::optional<SystemError> reason = criticalErrorReason(*critical)) {
            return *reason;
        }
    }
    return otherwise;
}

// True when the DOS call that just failed (with errno set from DOS's code)
// met a file or a range that another program holds: a lock, or a share mode
// that SHARE enforces.
bool heldByAnother() {
    if (errno == EPERM && _doserrno == kSharingViolation) {
        return true;
    }
    if (errno == EACCES && _doserrno == kLockViolation) {
        return true;
    }
    if (errno == EINTR && _doserrno == kFailedThroughCriticalError) {
        const int reason = extendedError();
        return reason == kSharingViolation || reason == kLockViolation;
    }
    return false;
}

// Forgets a critical error that an earlier call met, so that the next
// failure is told by its own; called as a file call begins.
void forgetCriticalError() {
    static_cast<void>(takeCriticalError());
}

// Why the DOS call that just failed did: the critical error it met, a file
// another program holds, or DJGPP's errno.
SystemError lastDosError() {
    const int code = errno;
    const bool held = heldByAnother();
    return criticalErrorOr(held ? platformError(kLockedByAnotherProgram) : dosError(code));
}

bool isDevice(int fd) {
    return (static_cast<unsigned short>(_get_dev_info(fd)) & kIsDevice) != 0;
}

// Opens `path` with `flags`; a device is refused like a file that is not
// a regular file, so that no name reaches the printer or the console.
SystemResult<int> openFile(std::string_view path, int flags) {
    if (!namesAFile(path)) {
        return dosError(ENOENT);
    }
    forgetCriticalError();
    const int fd = ::open(terminated(path).c_str(), flags | O_BINARY, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return lastDosError();
    }
    if (isDevice(fd)) {
        ::close(fd);
        return platformError(kNotARegularFile);
    }
    return fd;
}

// The refusal of a write under `path`: a directory (or the volume label)
// stands there, which is no file to write; nothing otherwise.
std::optional<Refusal> refusalOfName(std::string_view path) {
    const int attributes = _chmod(terminated(path).c_str(), 0);
    if (attributes >= 0 && (attributes & (kDirectoryAttribute | kVolumeAttribute)) != 0) {
        return Refusal{Refusal::Reason::kNotRegularFile, std::string(path), std::nullopt, 0};
    }
    return std::nullopt;
}

// A failed write under a name that holds a directory is refused, so that
// the message says why; any other failure is the system's.
SystemError refusedOr(std::string_view path, const SystemError& error) {
    const std::optional<Refusal> refusal = refusalOfName(path);
    return refusal ? refusalError(*refusal) : error;
}

// Opens an existing file for reading with DOS's own open (function 3Dh,
// denying nothing), and nothing more: libc's open looks the name up three
// more times on the way, and a run opens a file for every caller.
SystemResult<int> openExistingForReading(std::string_view path) {
    if (!namesAFile(path)) {
        return dosError(ENOENT);
    }
    forgetCriticalError();
    const int fd = ::_open(terminated(path).c_str(), O_RDONLY | SH_DENYNO);
    if (fd < 0) {
        return lastDosError();
    }
    if (isDevice(fd)) {
        ::_close(fd);
        return platformError(kNotARegularFile);
    }
    return fd;
}

// A DOS handle open for reading, which knows where DOS's file pointer
// stands, so that a read from there needs no seek first.
//
// A read that DOS ends short is the file's end, or a failure that DOS did
// not report: after a disk fault that the critical-error handler failed,
// FreeDOS answered a read from its buffers with "0 bytes, no error", which
// would read as the end of the file. So a short read is held to the file's
// size at that moment: ending before it, it is a read fault.
class ReadHandle {
  public:
    explicit ReadHandle(int fd) : fd_(fd) {}
    ~ReadHandle() { ::_close(fd_); }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    int fd() const { return fd_; }

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t size) {
        if (offset > kLargestOffset) {
            return dosError(EINVAL);
        }
        forgetCriticalError();
        if (offset != pointer_) {
            pointer_ = kUnknown;
            if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
                return lastDosError();
            }
        }
        const int got = ::_read(fd_, buffer, size);
        if (got < 0) {
            pointer_ = kUnknown;
            return lastDosError();
        }
        pointer_ = offset + static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < size) {
            pointer_ = kUnknown;
            const SystemError fault = criticalErrorOr(dosError(EIO));
            const off_t end = ::lseek(fd_, 0, SEEK_END);
            if (end < 0) {
                return lastDosError();
            }
            if (offset + static_cast<std::size_t>(got) < static_cast<std::uint64_t>(end)) {
                return fault;
            }
        }
        return static_cast<std::size_t>(got);
    }

  private:
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    int fd_;
    std::uint64_t pointer_ = 0;  // a file opens with the pointer at its start
};

class MsdosInputFile final : public FirstBlockInputFile {
  public:
    explicit MsdosInputFile(int fd) : handle_(fd) {}

    ReadHandle& handle() { return handle_; }

    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override {
        return handle_.readAt(offset, buffer, size);
    }

  private:
    ReadHandle handle_;
};

// A DOS handle open for writing. One opened for appending to a file that
// other programs append to as well (the error log, which every node's copy
// of the generator keeps open while it reports) is opened again before each
// write: DOS keeps what it knows of the file's clusters in each open, and a
// write through an open older than another program's append put its bytes
// in clusters of its own, orphaning that program's entry (FreeDOS did so).
// Opened again, the handle sees the file as the other program left it.
class MsdosOutputFile final : public BufferedOutputFile {
  public:
    explicit MsdosOutputFile(int fd, std::string appendedByOthers = {})
        : BufferedOutputFile(kWriteBufferSize),
          fd_(fd),
          appendedByOthers_(std::move(appendedByOthers)) {}
    ~MsdosOutputFile() override { static_cast<void>(close()); }

  private:
    SystemStatus writeToSystem(std::string_view bytes) override {
        forgetCriticalError();
        if (!appendedByOthers_.empty()) {
            ::close(fd_);
            fd_ = ::open(appendedByOthers_.c_str(), O_WRONLY | O_APPEND | O_BINARY | SH_DENYNO);
            if (fd_ < 0) {
                return lastDosError();
            }
        }
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                return lastDosError();
            }
            // DOS reports a full disk as fewer bytes written, not as an
            // error; so did FreeDOS a write to a disk that failed it.
            if (written == 0) {
                return criticalErrorOr(dosError(ENOSPC));
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return SystemStatus();
    }
    // DOS's commit (function 68h) writes the file's buffers and its directory
    // entry.
    SystemStatus syncToDisk() override {
        return ::fsync(fd_) == 0 ? SystemStatus() : SystemStatus(lastDosError());
    }
    SystemStatus closeFile() override {
        if (fd_ < 0) {
            return dosError(EBADF);  // it could not be opened again
        }
        return ::close(fd_) == 0 ? SystemStatus() : SystemStatus(lastDosError());
    }
    SystemError closedFileError() const override { return dosError(EBADF); }

    int fd_;
    std::string appendedByOthers_;  // the file's path, when it is opened again to write
};

// What a rename that DOS refused does instead: the bytes of `from` into a
// new file `to`, on the disk, so that `to` holds what the rename would have
// put there. FreeDOS's kernel refuses every rename while SHARE is loaded
// (its question to SHARE whether the file is open loses the new name, and it
// answers "file not found"). A copy that fails leaves no `to` behind.
SystemStatus copyInPlaceOfRename(const std::string& from, const std::string& to) {
    const SystemResult<int> in = openExistingForReading(from);
    if (!in) {
        return in.error();
    }
    ReadHandle source(*in);
    const SystemResult<int> out = openFile(to, O_WRONLY | O_CREAT | O_EXCL);
    if (!out) {
        return out.error();
    }
    SystemStatus copied;
    {
        MsdosOutputFile target(*out);
        static char buffer[kWriteBufferSize];
        for (std::uint64_t offset = 0; copied;) {
            const SystemResult<std::size_t> got = source.readAt(offset, buffer, sizeof buffer);
            if (!got) {
                copied = got.error();
            } else if (*got == 0) {
                break;
            } else {
                copied = target.write(std::string_view(buffer, *got));
                offset += *got;
            }
        }
        if (copied) {
            copied = target.sync();
        }
        if (copied) {
            copied = target.close();
        }
    }
    if (!copied) {
        ::remove(to.c_str());
    }
    return copied;
}

bool hasProgramExtension(std::string_view path) {
    if (path.size() < 4 || path[path.size() - 4] != '.') {
        return false;
    }
    const std::string extension = upperCase(path.substr(path.size() - 3));
    return extension == "EXE" || extension == "COM" || extension == "BAT";
}

}  // namespace

bool namesAFile(std::string_view path) {
    return !path.empty() && path.find('\0') == std::string_view::npos;
}

// Nothing is locked, tested or denied here, whatever `lock` asks: on DOS a
// program that holds the file keeps this open out with its share mode, and
// its record locks fail the reads of the ranges it holds (kLockedByAnotherProgram
// either way), and a test lock of this program's own could make the holder's
// next lock or write fail.
Opened<InputFile> MsdosPlatform::openRead(std::string_view path, LockCheck) {
    const SystemResult<int> fd = openExistingForReading(path);
    if (!fd) {
        return fd.error();
    }
    auto file = std::make_unique<MsdosInputFile>(*fd);
    // The first block is read into a buffer of its own size: most files a
    // run reads (the speed files) hold a line.
    static char scratch[kFirstBlockSize];
    ReadHandle& handle = file->handle();
    if (const SystemResult<std::size_t> got = handle.readAt(0, scratch, sizeof scratch)) {
        auto block = std::make_unique_for_overwrite<char[]>(*got);
        std::memcpy(block.get(), scratch, *got);
        file->holdFirstBlock(FirstBlock(std::move(block), *got));
    }
    return file;
}

// Creating or emptying a file is DOS's create, in compatibility mode: while
// one node rewrites its file, another node's open of it may fail (with SHARE
// loaded). A file opened for appending (the error log, to which every node
// adds) denies nothing.
Opened<OutputFile> MsdosPlatform::openWrite(std::string_view path, WriteMode mode,
                                            IfMissing ifMissing) {
    int flags = O_WRONLY;
    flags |= mode == WriteMode::kAppend ? O_APPEND | SH_DENYNO : O_TRUNC;
    if (ifMissing == IfMissing::kCreate) {
        flags |= O_CREAT;
    }
    const SystemResult<int> fd = openFile(path, flags);
    if (!fd) {
        return refusedOr(path, fd.error());
    }
    return std::make_unique<MsdosOutputFile>(
        *fd, mode == WriteMode::kAppend ? terminated(path) : std::string());
}

// DOS files have no owner or permission bits to take over.
Opened<OutputFile> MsdosPlatform::createNewFile(std::string_view path,
                                                const std::optional<FileAttributes>&) {
    const SystemResult<int> fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL);
    if (!fd) {
        return refusedOr(path, fd.error());
    }
    return std::make_unique<MsdosOutputFile>(*fd);
}

// No links on DOS: a write lands where the path says. A directory (or the
// volume label) under the name is no file to write.
WriteTarget MsdosPlatform::writeTarget(std::string_view path) {
    if (!namesAFile(path)) {
        return WriteTarget{};
    }
    return WriteTarget{std::string(path), refusalOfName(path)};
}

// The DOS attribute bits (read-only, hidden, system, archive) as the mode.
std::optional<FileAttributes> MsdosPlatform::fileAttributes(std::string_view path) {
    if (!namesAFile(path)) {
        return std::nullopt;
    }
    const int attributes = _chmod(terminated(path).c_str(), 0);
    if (attributes < 0) {
        return std::nullopt;
    }
    return FileAttributes{static_cast<std::uint32_t>(attributes), 0, 0};
}

// DOS writes a directory entry when the file is closed or committed.
SystemStatus MsdosPlatform::syncDirectory(std::string_view) {
    return SystemStatus();
}

// DOS has no symbolic links.
std::optional<std::string> MsdosPlatform::readLink(std::string_view) {
    return std::string();
}

// A new file beside the old one, committed, then put in its place. A DOS
// rename cannot replace a file, so the old one is removed first: a reader
// that comes in between finds no file.
SystemStatus MsdosPlatform::replaceFile(std::string_view path, std::string_view bytes) {
    if (!namesAFile(path)) {
        return dosError(ENOENT);
    }
    const std::string target(path);
    const std::size_t nameStart = target.find_last_of("\\/:") + 1;
    std::string temporary = target.substr(0, nameStart) + "ZVXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return lastDosError();
    }
    ::setmode(fd, O_BINARY);
    MsdosOutputFile file(fd);
    SystemStatus written = file.write(bytes);
    if (written) {
        written = file.sync();
    }
    if (written) {
        written = file.close();
    }
    if (written) {
        written = rename(temporary, target);
    }
    if (!written) {
        ::remove(temporary.c_str());
    }
    return written;
}

std::optional<std::string> MsdosPlatform::canonicalPath(std::string_view path) {
    if (!pathExists(path)) {
        return std::nullopt;
    }
    char canonical[FILENAME_MAX];
    if (_truename(terminated(path).c_str(), canonical) == nullptr) {
        return std::nullopt;
    }
    return std::string(canonical);
}

SystemStatus MsdosPlatform::remove(std::string_view path) {
    if (!namesAFile(path)) {
        return dosError(ENOENT);
    }
    forgetCriticalError();
    if (::remove(terminated(path).c_str()) != 0) {
        return lastDosError();
    }
    return SystemStatus();
}

// DOS renames only onto a name that is free: an existing `to` is removed
// first. Should the rename then fail, `to` is gone; the setup program keeps
// the previous configuration in ZAVI.OLD for that reason. A rename that DOS
// refuses while `from` is still there is made a copy (copyInPlaceOfRename);
// a `from` that cannot be removed after it stays, beside a whole `to`.
SystemStatus MsdosPlatform::rename(std::string_view from, std::string_view to) {
    if (!namesAFile(from) || !namesAFile(to) || !pathExists(from)) {
        return dosError(ENOENT);
    }
    if (pathExists(to)) {
        if (SystemStatus removed = remove(to); !removed) {
            return removed;
        }
    }
    const std::string source = terminated(from);
    const std::string target = terminated(to);
    forgetCriticalError();
    if (::_rename(source.c_str(), target.c_str()) != 0) {
        const SystemError refused = lastDosError();
        if (!pathExists(from) || pathExists(to) || !copyInPlaceOfRename(source, target)) {
            return refused;
        }
        static_cast<void>(remove(from));
    }
    return SystemStatus();
}

bool MsdosPlatform::pathExists(std::string_view path) {
    return namesAFile(path) && ::access(terminated(path).c_str(), F_OK) == 0;
}

// DOS runs what ends in .EXE, .COM or .BAT.
bool MsdosPlatform::isExecutableFile(std::string_view path) {
    if (!namesAFile(path) || !hasProgramExtension(path)) {
        return false;
    }
    const int attributes = _chmod(terminated(path).c_str(), 0);
    return attributes >= 0 && (attributes & (kDirectoryAttribute | kVolumeAttribute)) == 0;
}

std::optional<std::vector<std::string>> MsdosPlatform::listDirectory(std::string_view path) {
    if (!pathExists(path)) {
        return std::nullopt;
    }
    std::string pattern(path);
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' &&
        pattern.back() != ':') {
        pattern += '\\';
    }
    pattern += "*.*";
    std::vector<std::string> names;
    ffblk entry{};
    constexpr int kEveryEntry = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_DIREC | FA_ARCH;
    // An empty root directory has no entry at all, not even "." and "..".
    for (int done = findfirst(pattern.c_str(), &entry, kEveryEntry); done == 0;
         done = findnext(&entry)) {
        const std::string_view name(entry.ff_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    return names;
}

// DOS's own form: the current drive, then the current directory on it.
std::optional<std::string> MsdosPlatform::currentDirectory() {
    __dpmi_regs regs{};
    regs.h.ah = 0x19;
    __dpmi_int(0x21, &regs);
    const char drive = static_cast<char>('A' + regs.h.al);
    regs = {};
    regs.h.ah = 0x47;
    regs.h.dl = 0;
    regs.x.si = __tb & 0x0F;
    regs.x.ds = static_cast<unsigned short>(__tb >> 4);
    __dpmi_int(0x21, &regs);
    if ((regs.x.flags & 1) != 0) {
        return std::nullopt;
    }
    char directory[65] = {};
    dosmemget(__tb, sizeof directory - 1, directory);
    return std::string(1, drive) + ":\\" + directory;
}

}  // namespace zavi::msdos
