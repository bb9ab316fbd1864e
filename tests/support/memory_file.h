// An input file held in memory, so that the readers can be tested on bytes,
// with short reads and a read error at a chosen byte; and the plan of such
// reads, which the platform double applies to its files too.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zavi::testing {

// How a file's reads go: each one hands out at most `largestRead` bytes, as a
// system may hand out fewer than asked before the end of a file; the reads
// that would deliver `failingByte` fail, `failures` times for each time the
// file is opened (every time when negative).
struct ReadPlan {
    std::size_t largestRead = SIZE_MAX;
    std::optional<std::uint64_t> failingByte = std::nullopt;
    int failures = -1;
};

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

// A file in memory read by `plan`.
inline std::unique_ptr<InputFile> memoryFile(std::string bytes, const ReadPlan& plan) {
    auto file = std::make_unique<MemoryFile>(std::move(bytes));
    file->handOutAtMost(plan.largestRead);
    if (plan.failingByte) {
        file->failReadsOfByte(*plan.failingByte, plan.failures);
    }
    return file;
}

}  // namespace zavi::testing
