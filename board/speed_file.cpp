/*
 * Builds the names and the single line of the per-node speed files, reads that line back and takes
 * it apart. readSpeedText fetches the raw text and answers a failure with console lines and an
 * empty text; connectionSpeed interprets such a text without touching a file. speedFileLine and
 * connectionSpeed share kLocalSpeedText, so a change to it affects writing and parsing alike.
 */
#include "board/speed_file.h"

#include <algorithm>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "platform/dos_files.h"
#include "platform/message_names.h"
#include "platform/refusal.h"

namespace zavi {

namespace {

// A speed file's name: these around the node.
constexpr std::string_view kNameStart = "ZAVI";
constexpr std::string_view kNameEnd = ".DAT";

}  // namespace

std::string speedFileName(std::string_view node) {
    return std::string(kNameStart) + std::string(node) + std::string(kNameEnd);
}

bool isSpeedFileName(std::string_view upperName) {
    // The size test demands at least one character between the two parts: ZAVI.DAT passes both
    // other tests, and all_of below would accept its empty node.
    if (!upperName.starts_with(kNameStart) || !upperName.ends_with(kNameEnd) ||
        upperName.size() <= kNameStart.size() + kNameEnd.size()) {
        return false;
    }
    const std::string_view node =
        upperName.substr(kNameStart.size(), upperName.size() - kNameStart.size() - kNameEnd.size());
    return std::all_of(node.begin(), node.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string speedFileLine(std::string_view speedText, char suffix) {
    return (speedText == "0" ? std::string(kLocalSpeedText) : std::string(speedText)) + suffix +
           "\r\n";
}

ConnectionSpeed connectionSpeed(std::string_view speedText) {
    ConnectionSpeed speed;
    std::string_view rest = speedText;
    if (rest.substr(0, kLocalSpeedText.size()) == kLocalSpeedText) {
        speed.local = true;
        rest.remove_prefix(kLocalSpeedText.size());
    } else {
        // For a text of digits alone find_first_not_of gives npos, which min turns into the text's
        // length.
        const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
        // At most seven digits keep the value within 9999999, so the sum below cannot overflow 32
        // bits.
        if (digits == 0 || digits > kSpeedTextLimit) {
            return ConnectionSpeed{};
        }
        std::int32_t value = 0;
        for (char digit : rest.substr(0, digits)) {
            value = value * 10 + (digit - '0');
        }
        speed.bitsPerSecond = value;
        rest.remove_prefix(digits);
    }
    // After the speed only nothing, one blank or one E may follow: 2400E leaves "E" and passes,
    // while 2400EX leaves two characters and gives the default result, dropping the value already
    // stored.
    if (rest.size() > 1 ||
        (rest.size() == 1 && rest[0] != ' ' && rest[0] != kErrorCorrectionSuffix)) {
        return ConnectionSpeed{};
    }
    speed.errorCorrection = rest == std::string_view(&kErrorCorrectionSuffix, 1);
    return speed;
}

std::string readSpeedText(const BoardPaths& paths, int nodeNumber, Platform& platform,
                          Progress& progress) {
    const std::string node = std::to_string(nodeNumber);
    const BoardFile path = speedFile(platform, paths, node);
    progress.stepMessage("Reading " + speedFileName(node) + ".");
    Opened<InputFile> file = openForReading(platform, path.host);
    if (!file) {
        // A file the platform refused says why on a line of its own.
        progress.consoleText("\n\n\nCannot open " + quotedDosPath(platform, path.dos) + " file.\n" +
                             refusalLine(refusalOf(file.error())));
        progress.consoleText("Error Handled.  Continuing on!\n");
        return std::string();
    }
    // An empty file reads like an empty line, a single blank; a line without
    // a line end is taken as it is. Either way the text is this file's own.
    LineReader reader = lineReaderFor(std::move(file), kConfigLines);
    const Line line = readLine(reader);
    // Only a read error is tested: an ended file comes back with the policy's missing line, a
    // blank, and goes on as text.
    if (line.status == LineStatus::kReadError) {
        progress.consoleText("\n\n\nCannot read " + quotedDosPath(platform, path.dos) + " file.\n");
        progress.consoleText("Error Handled.  Continuing on!\n");
        return std::string();
    }
    return std::string(leftPart(line.text, kSpeedTextLimit));
}

}  // namespace zavi
