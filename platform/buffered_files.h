// What the files of every platform do alike: the first block of a file to
// read, taken at its open, and the buffer of a file to write, with the first
// failure that every later call reports. An implementation gives only the
// system's own calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// How much of a file an open for reading reads at once.
inline constexpr std::size_t kFirstBlockSize = 4096;

// The first bytes of a file, read at its open: up to kFirstBlockSize, fewer
// when the file is shorter. A speed file of a few bytes then costs no read
// beyond the open's.
class FirstBlock {
  public:
    // No block: its read failed, and every read goes to the file.
    FirstBlock() = default;
    // The first `size` bytes of `bytes`, which may be larger.
    FirstBlock(std::unique_ptr<char[]> bytes, std::size_t size)
        : bytes_(std::move(bytes)), size_(size), held_(true) {}

    // A read of the file served from the block: how many bytes it gave (0 at
    // or past the end of a file that the block holds whole), or nothing when
    // the read must go to the file.
    std::optional<std::size_t> read(std::uint64_t offset, void* buffer, std::size_t size) const;

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    bool held_ = false;
};

// A file open for reading that holds its first block: a read within it costs
// no system call, any other goes to the file through readCurrentAt.
class FirstBlockInputFile : public InputFile {
  public:
    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t size) final {
        if (const std::optional<std::size_t> served = firstBlock_.read(offset, buffer, size)) {
            return *served;
        }
        return readCurrentAt(offset, buffer, size);
    }
    // The system's read, from the file as it is now.
    SystemResult<std::size_t> readCurrentAt(std::uint64_t offset, void* buffer,
                                            std::size_t size) override = 0;

    // Once its read at the open succeeded; until then every read goes to
    // the file.
    void holdFirstBlock(FirstBlock block) { firstBlock_ = std::move(block); }

  private:
    FirstBlock firstBlock_;
};

// A file open for writing that gathers its writes in a buffer and hands the
// system a whole buffer at a time, as OutputFile describes.
class BufferedOutputFile : public OutputFile {
  public:
    SystemStatus write(std::string_view bytes) final;
    SystemStatus flush() final;
    SystemStatus sync() final;
    SystemStatus close() final;

  protected:
    // `capacity`: how many bytes gather before they go to the system.
    explicit BufferedOutputFile(std::size_t capacity) : capacity_(capacity) {
        buffer_.reserve(capacity);
    }
    // An implementation's destructor calls close(), while its calls below
    // are still there to be called.
    ~BufferedOutputFile() override = default;

    // The system's calls, made on the open file only: hand it all of `bytes`;
    // have everything written reach the disk itself; close it (called once).
    virtual SystemStatus writeToSystem(std::string_view bytes) = 0;
    virtual SystemStatus syncToDisk() = 0;
    virtual SystemStatus closeFile() = 0;
    // The system's reason for a call on a file that is closed.
    virtual SystemError closedFileError() const = 0;

  private:
    bool usable() const { return !failure_ && open_; }
    // The first failure, or success.
    SystemStatus outcome() const { return failure_ ? SystemStatus(*failure_) : SystemStatus(); }
    // Why a file that failed or was closed takes nothing more.
    SystemStatus unusable() const {
        return failure_ ? SystemStatus(*failure_) : SystemStatus(closedFileError());
    }
    void keep(const SystemStatus& status) {
        if (!status && !failure_) {
            failure_ = status.error();
        }
    }

    std::size_t capacity_;
    bool open_ = true;
    std::optional<SystemError> failure_;
    std::string buffer_;
};

}  // namespace zavi
