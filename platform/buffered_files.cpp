/*
 * Serves reads from a file's first block and gathers writes until the buffer reaches its capacity.
 * The first failed system call is kept, and every later write, flush, sync or close reports it.
 */
#include "platform/buffered_files.h"

#include <algorithm>
#include <cstring>

namespace zavi {

std::optional<std::size_t> FirstBlock::read(std::uint64_t offset, void* buffer,
                                            std::size_t size) const {
    if (!held_) {
        return std::nullopt;
    }
    // With 10 bytes held, a read of 20 at offset 4 gives 6.
    if (offset < size_) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        std::memcpy(buffer, bytes_.get() + offset, count);
        return count;
    }
    // A block shorter than a whole one met the end of the file.
    if (size_ < kFirstBlockSize) {
        return 0;
    }
    return std::nullopt;
}

SystemStatus BufferedOutputFile::write(std::string_view bytes) {
    if (!usable()) {
        return unusable();
    }
    buffer_.append(bytes);
    return buffer_.size() < capacity_ ? SystemStatus() : flush();
}

SystemStatus BufferedOutputFile::flush() {
    if (!usable()) {
        return unusable();
    }
    keep(writeToSystem(buffer_));
    buffer_.clear();
    return outcome();
}

SystemStatus BufferedOutputFile::sync() {
    if (SystemStatus flushed = flush(); !flushed) {
        return flushed;
    }
    keep(syncToDisk());
    return outcome();
}

SystemStatus BufferedOutputFile::close() {
    if (!open_) {
        return outcome();
    }
    // The result can be dropped because flush has already kept any failure; the file is closed
    // even then.
    static_cast<void>(flush());
    keep(closeFile());
    open_ = false;
    return outcome();
}

}  // namespace zavi
