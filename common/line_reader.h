// The one line reader of both programs, over a byte source.
//
// Every text file the programs read is DOS text: lines end with LF, a CR may
// stand before it, the byte 0x1A (end-of-file mark) ends the file, and a last
// line without a line end still counts as a line. The formats differ only in
// the few ways a LinePolicy names, each written down once below.
//
// A read error is never taken for the end of the file: the request that meets
// it says so, and so does every later one, since the lines after it could no
// longer be told apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/byte_source.h"

namespace zavi {

// What a CR byte does.
enum class CarriageReturn {
    // Dropped; the byte after it is taken without testing it for another CR,
    // so CR LF is a line end and a CR inside a line vanishes.
    kDroppedTakingTheNextByte,
    // Every CR byte is dropped.
    kAllDropped,
    // A line end only right before LF; anywhere else it is part of the line.
    kOnlyBeforeLineFeed,
};

// What happens to the characters of a line beyond the policy's limit.
enum class LongLine {
    kRestSkipped,    // read and dropped: every request reads one whole line
    kRestNextPiece,  // the next piece, as a copy in pieces reads it
};

struct LinePolicy {
    std::size_t limit;  // longest line delivered, without its line end
    CarriageReturn carriageReturn;
    LongLine longLine;
    std::string_view emptyLine;    // what an empty line reads as
    std::string_view missingLine;  // what a request after the last line reads as
};

// ZAVI.CFG as the generator reads it, and the speed files, which are read by
// the same rules.
inline constexpr LinePolicy kConfigLines{49, CarriageReturn::kDroppedTakingTheNextByte,
                                         LongLine::kRestSkipped, " ", " "};
// The host's drop file SFDOORS.DAT.
inline constexpr LinePolicy kDropFileLines{254, CarriageReturn::kAllDropped, LongLine::kRestSkipped,
                                           "", ""};
// ZAVI.CFG as the setup program loads it: the generator's 49 characters, the
// line ends of DOS text mode.
inline constexpr LinePolicy kLoadedConfigLines{49, CarriageReturn::kOnlyBeforeLineFeed,
                                               LongLine::kRestSkipped, "", ""};
// The setup program's copies, in pieces of at most 255 characters; a piece of
// exactly 255 takes the line end after it.
inline constexpr LinePolicy kCopyPieces{255, CarriageReturn::kOnlyBeforeLineFeed,
                                        LongLine::kRestNextPiece, "", ""};

struct LineReader {
    ByteSource source;
    LinePolicy policy = kConfigLines;
    std::string pending;       // bytes read ahead and put back, the next first
    bool sourceEnded = false;  // the file's end or its end-of-file mark was met
    bool ended = false;        // the last line has been delivered
    bool failed = false;       // a read failed; no further line can be trusted
    // Requests that the file's end answered rather than a line end: a last
    // line without its line end, and every request after the last line. A
    // file that a writer has not finished shows so.
    int linesWithoutEnd = 0;
};

enum class LineStatus {
    kLine,       // `text` is the next line
    kEnded,      // no line is left; `text` is the policy's missing line
    kReadError,  // a read failed; `text` is empty
};

struct Line {
    LineStatus status;
    std::string text;
};

// A reader over `file` (none: a file that has ended) by `policy`.
LineReader lineReaderFor(std::unique_ptr<InputFile> file, const LinePolicy& policy);

// The next line without its line end: the one way to read a line. A caller
// that takes a run of lines by their text alone (the fixed part of ZAVI.CFG)
// may test the reader's `failed` once after them: a read error gives an
// empty text, and every line after it does too.
Line readLine(LineReader& reader);

}  // namespace zavi
