// Sequential, buffered reading of an input file, the one way the programs
// read files in order: the configuration, the drop file, the speed files, the
// node status file and the loaded and copied files of the setup program.
//
// Underneath, every read is positional (InputFile::readAt), so the source
// keeps its own position. A read that fails is reported as a failure, never
// as the end of the file, and the position moves past the bytes that were
// asked for: what follows is read where it belongs, never from where an
// earlier read happened to stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace zavi {

inline constexpr std::size_t kByteSourceBufferSize = 4096;

// What nextByte returns besides a byte (0 to 255).
inline constexpr int kEndOfSource = -1;
inline constexpr int kSourceReadError = -2;

struct ByteSource {
    std::unique_ptr<InputFile> file;  // none: a source that has ended
    std::uint64_t position = 0;       // file offset of the next byte
    std::unique_ptr<char[]> buffer;   // bytes of the file from bufferStart on
    std::uint64_t bufferStart = 0;
    std::size_t buffered = 0;  // how many bytes of `buffer` hold file bytes
    // Why the first read that failed did; nothing while none has.
    std::optional<SystemError> readError;
};

// A source at the start of `file` (none: a source that has ended).
ByteSource byteSourceFor(std::unique_ptr<InputFile> file);

// The next byte (0 to 255), kEndOfSource, or kSourceReadError.
int nextByte(ByteSource& source);

// Reads `size` bytes into `out`: their count (fewer only at the end of the
// file), or nothing when a read failed.
std::optional<std::size_t> readBytes(ByteSource& source, void* out, std::size_t size);

// Reads `size` bytes at `offset` straight from the file as it is now
// (InputFile::readCurrentAt), without a buffer: as many as arrived before the
// end of the file, or why a read failed. One read for a whole record; more
// only when the system hands over less.
SystemResult<std::size_t> readFullyAt(InputFile& file, std::uint64_t offset, void* out,
                                      std::size_t size);

}  // namespace zavi
