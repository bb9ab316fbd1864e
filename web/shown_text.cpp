#include "web/shown_text.h"

#include <algorithm>

#include "common/bulletin_codes.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

void append(std::vector<ShownRun>& runs, std::string_view text, const SgrState& colours) {
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().colours == colours) {
        runs.back().text += text;
    } else {
        runs.push_back(ShownRun{std::string(text), colours});
    }
}

// How far a cursor-forward sequence moves: its number, 1 when it has none
// or 0; no farther than across the 80 columns of the screen, where the
// cursor stops.
std::size_t cursorForwardCount(std::string_view parameters) {
    constexpr std::size_t kScreenColumns = 80;
    std::size_t count = 0;
    for (char digit : parameters) {
        if (digit < '0' || digit > '9') {
            break;
        }
        count = std::min(kScreenColumns, count * 10 + static_cast<std::size_t>(digit - '0'));
    }
    return std::max<std::size_t>(1, count);
}

}  // namespace

std::vector<ShownRun> shownRuns(std::string_view bytes, SgrState& colours) {
    std::vector<ShownRun> runs;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte == kEscape && at + 1 < bytes.size() && bytes[at + 1] == kSequenceIntroducer) {
            const std::size_t start = at + 2;
            const SequenceScan sequence = scanSequence(bytes.substr(start));
            const std::size_t end = start + sequence.end;
            if (end == bytes.size()) {
                break;
            }
            // The byte that ends the parameters and intermediates ends the
            // sequence, a final byte or not.
            const bool plain = sequence.intermediates.empty();
            if (plain && bytes[end] == 'm') {
                applySgr(colours, sequence.parameters);
            } else if (plain && bytes[end] == 'C') {
                append(runs, std::string(cursorForwardCount(sequence.parameters), ' '), SgrState{});
            }
            at = end;
        } else if (byte != '\r' && byte != '\n' && !isHostCode(byte)) {
            append(runs, std::string_view(&byte, 1), colours);
        }
    }
    return runs;
}

std::string shownCharacters(std::string_view bytes) {
    SgrState colours;
    std::string text;
    for (const ShownRun& run : shownRuns(bytes, colours)) {
        text += run.text;
    }
    std::replace_if(text.begin(), text.end(), isControlByte, ' ');
    return text;
}

}  // namespace zavi
