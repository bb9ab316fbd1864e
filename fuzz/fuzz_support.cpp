/*
 * Turns fuzzer bytes into control values and read plans, and splits file bytes into lines and
 * pieces independently of the real readers, so that targets can compare the two. A target takes
 * its control bytes from the front in a fixed order and treats what is left as file content. The
 * in-memory platform is one shared object that is emptied on each fetch, so a target must fetch it
 * before adding files or read plans.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zavi::fuzzing {

std::uint8_t FuzzInput::byte() {
    if (bytes_.empty()) {
        return 0;
    }
    const auto value = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return value;
}

// The low byte is read in its own statement because two calls within one expression would have no
// fixed order. With only the byte 0x34 left, the result is 0x0034.
std::uint16_t FuzzInput::number16() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::string FuzzInput::take(std::size_t count) {
    // The clamp keeps remove_prefix within the view, as it requires. Advancing the view leaves the
    // underlying bytes alone, so `taken` stays valid for the copy.
    const std::string_view taken = bytes_.substr(0, std::min(count, bytes_.size()));
    bytes_.remove_prefix(taken.size());
    return std::string(taken);
}

std::string FuzzInput::rest() {
    return take(bytes_.size());
}

ReadPlan readPlan(FuzzInput& input) {
    ReadPlan plan;
    // Zero leaves reads unlimited, 1 to 200 is the limit itself, and 201 to 255 become 100 to 5500
    // in steps of 100.
    const std::uint8_t size = input.byte();
    if (size > 0 && size <= 200) {
        plan.largestRead = size;
    } else if (size > 200) {
        plan.largestRead = static_cast<std::size_t>(size - 200) * 100;  // up to 5500
    }
    // Bit 15 turns the fault on, bit 14 limits it to one failure, and the low 14 bits are the
    // offset: 0xC134 fails byte 308 once, 0x8134 every time.
    const std::uint16_t failing = input.number16();
    if (failing & 0x8000) {
        plan.failingByte = failing & 0x3FFF;
        plan.failures = (failing & 0x4000) ? 1 : -1;
    }
    return plan;
}

bool canFail(const ReadPlan& plan, std::size_t size) {
    return plan.failingByte && *plan.failingByte < size;
}

std::vector<std::string> expectedLines(std::string_view bytes, const LineRules& rules) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string line;
        auto keep = [&](char c) {
            // Characters past the limit are discarded while the loop still consumes them, so the
            // overflow never becomes another line.
            if (line.size() < rules.limit) {
                line.push_back(c);
            }
        };
        while (at < bytes.size()) {
            char c = bytes[at++];
            if (c == '\r') {
                if (rules.carriageReturn == CarriageReturnRule::kAllDropped) {
                    continue;
                }
                if (rules.carriageReturn == CarriageReturnRule::kLineEndBeforeLineFeed) {
                    if (at < bytes.size() && bytes[at] == '\n') {
                        ++at;
                        break;
                    }
                    keep(c);
                    continue;
                }
                // Dropped; the next byte stands in its place, untested for CR.
                if (at == bytes.size()) {
                    break;
                }
                // This byte may be an LF, which ends the line, or a second CR, which is kept:
                // "a\r\r\n" reads as "a" and one CR.
                c = bytes[at++];
            }
            if (c == '\n') {
                break;
            }
            keep(c);
        }
        lines.push_back(line.empty() ? rules.emptyLine : line);
    }
    return lines;
}

std::vector<std::string> expectedPieces(std::string_view bytes) {
    constexpr std::size_t kPieceLimit = 255;
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string piece;
        while (at < bytes.size()) {
            if (bytes[at] == '\n') {
                ++at;
                break;
            }
            if (bytes.substr(at, 2) == "\r\n") {
                at += 2;
                break;
            }
            // Tested after the line ends, so 255 characters and their CR LF make one piece, while
            // 256 characters make pieces of 255 and 1.
            if (piece.size() == kPieceLimit) {
                break;
            }
            piece.push_back(bytes[at++]);
        }
        pieces.push_back(piece);
    }
    return pieces;
}

std::string lineOrMissing(const std::vector<std::string>& lines, std::size_t index,
                          const LineRules& rules) {
    return index < lines.size() ? lines[index] : rules.missingLine;
}

std::string cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, std::min(limit, text.size())));
}

testing::FakePlatform& memoryPlatform() {
    static testing::FakePlatform platform;
    platform.filesInMemory = true;
    platform.memoryFiles.clear();
    platform.readPlans.clear();

    platform.terminal = false;
    platform.clearRecords();
    return platform;
}

std::string shown(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal "\x41" in the data cannot be mistaken for an
        // escaped byte.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            text.push_back(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

void failCheck(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
    std::abort();
}

}  // namespace zavi::fuzzing
