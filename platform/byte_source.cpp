/*
 * Serves a file in order from one buffer that acts as a sliding window over it. Both sequential
 * readers first have the window cover the current position, then take bytes from it and move the
 * position, so they can be mixed freely on one source. The positional reader at the end shares
 * none of that state.
 */
#include "platform/byte_source.h"

#include <algorithm>
#include <cstring>

namespace zavi {

namespace {

enum class Fill { kFilled, kEnded, kFailed };

// Makes the buffer hold the byte at the source's position.
Fill fill(ByteSource& source) {
    // At position 4096 with bytes 0 to 4095 held, the window no longer covers the position and the
    // next read starts there.
    if (source.position >= source.bufferStart &&
        source.position < source.bufferStart + source.buffered) {
        return Fill::kFilled;
    }
    if (!source.file) {
        return Fill::kEnded;
    }
    // Not cleared first: only the bytes a read delivered are ever taken.
    if (!source.buffer) {
        source.buffer = std::make_unique_for_overwrite<char[]>(kByteSourceBufferSize);
    }
    source.bufferStart = source.position;
    // Emptied before the read, so that after a failure no stale byte passes for one at the new
    // start.
    source.buffered = 0;
    const SystemResult<std::size_t> got =
        source.file->readAt(source.position, source.buffer.get(), kByteSourceBufferSize);
    if (!got) {
        if (!source.readError) {
            source.readError = got.error();
        }
        return Fill::kFailed;
    }
    source.buffered = *got;
    return *got == 0 ? Fill::kEnded : Fill::kFilled;
}

}  // namespace

ByteSource byteSourceFor(std::unique_ptr<InputFile> file) {
    ByteSource source;
    source.file = std::move(file);
    return source;
}

int nextByte(ByteSource& source) {
    switch (fill(source)) {
        case Fill::kEnded:
            return kEndOfSource;
        case Fill::kFailed:
            // Steps over the byte that failed, so the next call tries the offset after it.
            ++source.position;
            return kSourceReadError;
        case Fill::kFilled:
            break;
    }
    // Unsigned, so that byte 0xFF comes back as 255 and not as -1, which is kEndOfSource.
    const auto byte = static_cast<unsigned char>(
        source.buffer[static_cast<std::size_t>(source.position - source.bufferStart)]);
    ++source.position;
    return byte;
}

std::optional<std::size_t> readBytes(ByteSource& source, void* out, std::size_t size) {
    const std::uint64_t end = source.position + size;
    auto* destination = static_cast<char*>(out);
    std::size_t delivered = 0;
    while (delivered < size) {
        const Fill state = fill(source);
        if (state == Fill::kFailed) {
            source.position = end;
            return std::nullopt;
        }
        if (state == Fill::kEnded) {
            break;
        }
        const auto at = static_cast<std::size_t>(source.position - source.bufferStart);
        // Ten bytes wanted at 4090 from a window of 0 to 4095 take 6 here, then 4 after a refill.
        const std::size_t take = std::min(size - delivered, source.buffered - at);
        std::memcpy(destination + delivered, source.buffer.get() + at, take);
        delivered += take;
        source.position += take;
    }
    return delivered;
}

SystemResult<std::size_t> readFullyAt(InputFile& file, std::uint64_t offset, void* out,
                                      std::size_t size) {
    auto* destination = static_cast<char*>(out);
    std::size_t total = 0;
    while (total < size) {
        const SystemResult<std::size_t> got =
            file.readCurrentAt(offset + total, destination + total, size - total);
        if (!got) {
            return got.error();
        }
        if (*got == 0) {
            break;
        }
        total += *got;
    }
    return total;
}

}  // namespace zavi
