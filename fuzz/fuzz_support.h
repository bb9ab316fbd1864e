// What the fuzz targets share: reading control values from the front of a
// fuzzer's input, files in memory that hand out short reads and fail where
// the input says, the line rules of the text formats written down a second
// time as a plain model to compare the readers with, and the check that ends
// a run with a message the fuzzer keeps next to the input.
//
// The model is deliberately simple and separate from common/line_reader: it
// walks the bytes once, as the format describes them, so that a reader that
// loses, repeats or borrows bytes across its buffer or a failed read shows
// up as a difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/fake_platform.h"

namespace zavi::fuzzing {

// Control values taken from the front of the input; what is left is a file.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    // The next byte, 0 when none is left.
    std::uint8_t byte();
    // The next two bytes, little-endian.
    std::uint16_t number16();
    // The next `count` bytes (fewer at the end).
    std::string take(std::size_t count);
    // Everything not taken yet.
    std::string rest();

  private:
    std::string_view bytes_;
};

// How a file in memory is read: how many bytes a read hands out at most, and
// the byte whose reads fail, if any: once (a passing fault) or every time.
struct ReadPlan {
    std::size_t largestRead = SIZE_MAX;
    std::optional<std::uint64_t> failingByte;
    int failures = -1;  // how many reads of it fail; negative: all
};

// Three control bytes: the read size (from 1 byte to more than a buffer) and,
// for about half the inputs, a failing byte among the first 16 KiB, failing
// once or for ever.
ReadPlan readPlan(FuzzInput& input);

// A file in memory read by `plan`.
std::unique_ptr<InputFile> memoryFile(std::string bytes, const ReadPlan& plan);

// True when `plan` lets a read of a file of `size` bytes fail.
bool canFail(const ReadPlan& plan, std::size_t size);

// ---- The line rules, as the formats give them ---------------------------------

enum class CarriageReturnRule {
    kDroppedTakingNextByte,  // ZAVI.CFG and speed files, read by the generator
    kAllDropped,             // SFDOORS.DAT
    kLineEndBeforeLineFeed,  // ZAVI.CFG, loaded by the setup program
};

struct LineRules {
    std::size_t limit;  // characters kept of a line; the rest up to its end is dropped
    CarriageReturnRule carriageReturn;
    std::string emptyLine;    // what an empty line reads as
    std::string missingLine;  // what a line after the last one reads as
};

inline const LineRules kGeneratorConfigRules{49, CarriageReturnRule::kDroppedTakingNextByte, " ",
                                             " "};
inline const LineRules kDropFileRules{254, CarriageReturnRule::kAllDropped, "", ""};
inline const LineRules kLoadedConfigRules{49, CarriageReturnRule::kLineEndBeforeLineFeed, "", ""};

// The lines of a file as the rules read them. The byte 0x1A ends the file;
// a last line without a line end is a line.
std::vector<std::string> expectedLines(std::string_view bytes, const LineRules& rules);

// The pieces in which the setup program copies a file: each line, CR LF or
// LF ended, or its first 255 characters when it is longer, the rest being the
// next piece (a piece of exactly 255 takes the line end after it). The byte
// 0x1A ends the file.
std::vector<std::string> expectedPieces(std::string_view bytes);

// Line `index` (from 0) of `lines`, or the rules' missing line.
std::string lineOrMissing(const std::vector<std::string>& lines, std::size_t index,
                          const LineRules& rules);

// The first `limit` characters.
std::string cut(std::string_view text, std::size_t limit);

// ---- A platform whose files live in memory --------------------------------------

// The platform double with the files a reader opens served from memory by
// `plan`; any other file cannot be opened. Standard output is kept in
// stdoutBytes, as the double does.
class MemoryPlatform : public testing::FakePlatform {
  public:
    std::map<std::string, std::string> files;  // by path, exactly as the program opens it
    ReadPlan plan;

    using Platform::openRead;
    Opened<InputFile> openRead(std::string_view path, LockCheck lock) override;
    bool pathExists(std::string_view) override { return false; }
    std::optional<std::vector<std::string>> listDirectory(std::string_view) override {
        return std::nullopt;
    }
};

// One platform for the whole fuzzing process (its temporary directory is made
// once), without a terminal, its standard output emptied.
MemoryPlatform& memoryPlatform();

// ---- Checks ---------------------------------------------------------------------

// Bytes made readable for a message: printable ASCII as it is, others as \xNN.
std::string shown(std::string_view bytes);

[[noreturn]] void failCheck(const char* file, int line, const char* condition,
                            const std::string& detail);

}  // namespace zavi::fuzzing

// Ends the run with a message when `condition` is false; `detail` (a string
// expression) is only built then.
#define FUZZ_CHECK(condition, detail)                                             \
    do {                                                                          \
        if (!(condition)) {                                                       \
            ::zavi::fuzzing::failCheck(__FILE__, __LINE__, #condition, (detail)); \
        }                                                                         \
    } while (false)
