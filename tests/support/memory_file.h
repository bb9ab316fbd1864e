// An input file held in memory, so that the readers can be tested on bytes,
// with a read error at a chosen byte.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zavi::testing {

class MemoryFile final : public InputFile {
  public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

    // Reads that would deliver byte `offset` fail, `times` times (for ever
    // when `times` is negative).
    MemoryFile& failReadsOfByte(std::uint64_t offset, int times = -1) {
        failingByte_ = offset;
        failuresLeft_ = times;
        return *this;
    }

    // Every read hands out at most `count` bytes (at least 1), as a system
    // may hand out fewer than asked before the end of a file.
    MemoryFile& handOutAtMost(std::size_t count) {
        largestRead_ = std::max<std::size_t>(count, 1);
        return *this;
    }

    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        ++reads;
        if (offset >= bytes_.size()) {
            return 0;
        }
        const std::size_t count =
            std::min({size, largestRead_, static_cast<std::size_t>(bytes_.size() - offset)});
        if (failingByte_ && *failingByte_ >= offset && *failingByte_ < offset + count &&
            failuresLeft_ != 0) {
            if (failuresLeft_ > 0) {
                --failuresLeft_;
            }
            return SystemError{EIO, "Input/output error"};
        }
        bytes_.copy(static_cast<char*>(buffer), count, static_cast<std::size_t>(offset));
        return count;
    }

    int reads = 0;  // readAt calls so far

  private:
    std::string bytes_;
    std::size_t largestRead_ = SIZE_MAX;
    std::optional<std::uint64_t> failingByte_;
    int failuresLeft_ = 0;
};

}  // namespace zavi::testing
