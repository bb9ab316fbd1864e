/*
 * Cuts a byte source into lines, taking the differences between formats from the policy. readLine
 * pulls bytes through take, which serves put-back bytes before the source and folds the
 * end-of-file mark into the end. The reader carries all state between calls, so one reader must
 * serve a file from start to finish; its failed and ended flags, once set, answer later requests
 * without reading.
 */
#include "common/line_reader.h"

namespace zavi {

namespace {

constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kEndOfFileMark = 0x1A;

// The next byte, a put-back one first. The end-of-file mark ends the source:
// nothing after it is read.
int take(LineReader& reader) {
    if (!reader.pending.empty()) {
        // The unsigned cast keeps bytes from 0x80 up positive, as the int result also carries the
        // special values for end and error.
        const auto byte = static_cast<unsigned char>(reader.pending.front());
        reader.pending.erase(0, 1);
        return byte;
    }
    if (reader.sourceEnded) {
        return kEndOfSource;
    }
    const int byte = nextByte(reader.source);
    if (byte == kEndOfSource || byte == kEndOfFileMark) {
        reader.sourceEnded = true;
        return kEndOfSource;
    }
    return byte;
}

void putBack(LineReader& reader, int byte) {
    reader.pending.insert(0, 1, static_cast<char>(byte));
}

Line finished(const LineReader& reader, std::string line) {
    if (line.empty()) {
        line = reader.policy.emptyLine;
    }
    return Line{LineStatus::kLine, std::move(line)};
}

Line failed(LineReader& reader) {
    reader.failed = true;
    return Line{LineStatus::kReadError, std::string()};
}

}  // namespace

LineReader lineReaderFor(std::unique_ptr<InputFile> file, const LinePolicy& policy) {
    LineReader reader;
    reader.source = byteSourceFor(std::move(file));
    reader.policy = policy;
    return reader;
}

Line readLine(LineReader& reader) {
    const LinePolicy& policy = reader.policy;
    if (reader.failed) {
        return Line{LineStatus::kReadError, std::string()};
    }
    if (reader.ended) {
        ++reader.linesWithoutEnd;
        return Line{LineStatus::kEnded, std::string(policy.missingLine)};
    }
    std::string line;
    bool tookAByte = false;
    for (;;) {
        int byte = take(reader);
        if (byte == kSourceReadError) {
            return failed(reader);
        }
        if (byte == kEndOfSource) {
            reader.ended = true;
            ++reader.linesWithoutEnd;
            // What was taken decides, not whether the text is empty: a dropped CR just before the
            // end still counts as a line, though nothing of it was stored.
            return tookAByte ? finished(reader, std::move(line))
                             : Line{LineStatus::kEnded, std::string(policy.missingLine)};
        }
        tookAByte = true;
        if (byte == kCarriageReturn) {
            if (policy.carriageReturn == CarriageReturn::kAllDropped) {
                continue;
            }
            const int next = take(reader);
            if (next == kSourceReadError) {
                return failed(reader);
            }
            if (policy.carriageReturn == CarriageReturn::kDroppedTakingTheNextByte) {
                if (next == kEndOfSource) {
                    ++reader.linesWithoutEnd;
                    return finished(reader, std::move(line));
                }
                // So "A", CR, CR, LF reads as "A" and one CR: the second CR is stored, and the LF
                // then ends the line.
                byte = next;  // in the CR's place, not tested for another CR
            } else if (next == kLineFeed) {
                return finished(reader, std::move(line));
            } else if (next != kEndOfSource) {
                putBack(reader, next);  // the CR itself is part of the line
            }
        }
        // Tested before the limit, so a line of exactly the limit's length takes its own LF and
        // leaves no empty piece behind.
        if (byte == kLineFeed) {
            return finished(reader, std::move(line));
        }
        if (line.size() < policy.limit) {
            line.push_back(static_cast<char>(byte));
        } else if (policy.longLine == LongLine::kRestNextPiece) {
            // When this byte is a CR, the byte after it may already wait in pending; putting the
            // CR in front restores their order.
            putBack(reader, byte);
            return finished(reader, std::move(line));
        }
    }
}

}  // namespace zavi
