// Turns a bulletin into terminal output and shows it, pausing where the host
// would.
#include "viewer/bulletin_view.h"

#include <array>
#include <memory>
#include <optional>

#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace zavi {

namespace {

constexpr char kEscape = '\x1B';
constexpr char kClearCode = '\x0C';
constexpr char kHeaderCode = '\x03';
constexpr char kPauseCode = '\x10';
constexpr char kEndOfText = '\x1A';

constexpr std::string_view kClearLineToEnd = "\x1B[K";

// What the clear code becomes: the cursor home and the screen cleared.
const std::string kClearCodeOutput = std::string(ansi::kHome) + std::string(ansi::kClearScreen);
// Saves the cursor and the colours, then shows the prompt in the terminal's own colours.
const std::string kBeforePrompt = std::string(ansi::kSaveCursor) + std::string(ansi::kReset);
// Back to where the prompt began, the prompt erased in plain colours, and the
// bulletin's colours again.
const std::string kAfterPrompt = std::string(ansi::kRestoreCursor) + std::string(ansi::kReset) +
                                 std::string(kClearLineToEnd) + std::string(ansi::kRestoreCursor);

// A CSI sequence longer than this is not one a bulletin writes; its ESC is dropped.
constexpr std::size_t kLongestSequence = 32;
constexpr std::string_view kPassedFinals = "mABCDHfJKsu";
constexpr std::size_t kReadChunk = 16 * 1024;

bool isParameterByte(char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool isFinalByte(char c) {
    return c >= 0x40 && c <= 0x7E;
}

// The length of the control sequence at the start of `text` (which begins
// with ESC [), or 0 when it does not end within kLongestSequence bytes.
std::size_t sequenceLength(std::string_view text) {
    std::size_t at = 2;
    while (at < text.size() && at < kLongestSequence && isParameterByte(text[at])) {
        ++at;
    }
    while (at < text.size() && at < kLongestSequence && isIntermediateByte(text[at])) {
        ++at;
    }
    if (at < text.size() && at < kLongestSequence && isFinalByte(text[at])) {
        return at + 1;
    }
    return 0;
}

// Cursor, colour and erase sequences without private parameters or
// intermediates: those a bulletin uses to draw.
bool isDrawingSequence(std::string_view sequence) {
    std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    for (char c : parameters) {
        if (!((c >= '0' && c <= '9') || c == ';')) {
            return false;
        }
    }
    return kPassedFinals.find(sequence.back()) != std::string_view::npos;
}

// ESC followed by one of these opens a control string (a title, a device
// control string and the like) that runs to BEL or to ESC \.
constexpr std::string_view kControlStringOpeners = "]P_^X";

// The length of the control string at the start of `text` (ESC and its
// opener, up to and with its end); all of the rest when it does not end.
std::size_t controlStringLength(std::string_view text) {
    for (std::size_t at = 2; at < text.size(); ++at) {
        if (text[at] == '\a') {
            return at + 1;
        }
        if (text[at] == kEscape && at + 1 < text.size() && text[at + 1] == '\\') {
            return at + 2;
        }
    }
    return text.size();
}

bool isPassedControl(char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a';
}

}  // namespace

std::vector<std::string> terminalPieces(std::string_view bulletin, bool utf8) {
    std::vector<std::string> pieces(1);
    std::size_t at = 0;
    while (at < bulletin.size()) {
        const char c = bulletin[at];
        std::string& out = pieces.back();
        if (c == kEndOfText) {
            break;
        }
        if (c == kEscape) {
            const char next = at + 1 < bulletin.size() ? bulletin[at + 1] : '\0';
            if (next != '\0' && kControlStringOpeners.find(next) != std::string_view::npos) {
                at += controlStringLength(bulletin.substr(at));
                continue;
            }
            if (next == '[') {
                std::size_t length = sequenceLength(bulletin.substr(at));
                if (length > 0) {
                    std::string_view sequence = bulletin.substr(at, length);
                    if (isDrawingSequence(sequence)) {
                        out.append(sequence);
                    }
                    at += length;
                    continue;
                }
            }
            ++at;  // a lone ESC, or one whose sequence does not end: the ESC is dropped
            continue;
        }
        if (c == kClearCode) {
            out.append(kClearCodeOutput);
        } else if (c == kPauseCode) {
            pieces.emplace_back();
        } else if (c == kHeaderCode) {
            // opens the header line; the host does not show it
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
            if (isPassedControl(c)) {
                out.push_back(c);
            }
        } else if (utf8 && static_cast<unsigned char>(c) >= 0x80) {
            out.append(cp437ToUtf8(bulletin.substr(at, 1)));
        } else {
            out.push_back(c);
        }
        ++at;
    }
    return pieces;
}

bool viewBulletin(Platform& platform, std::string_view path, const ViewOptions& options) {
    // Bulletins have DOS names: SFNOD1.CLR is found as sfnod1.clr too.
    std::unique_ptr<InputFile> file = openForReading(platform, path);
    if (!file) {
        return false;
    }
    // A read that fails refuses the file like one that cannot be opened:
    // half a bulletin shown as if whole would mislead.
    std::string bulletin;
    std::array<char, kReadChunk> buffer{};
    for (;;) {
        const std::optional<std::size_t> got =
            file->readAt(bulletin.size(), buffer.data(), buffer.size());
        if (!got) {
            return false;
        }
        if (*got == 0) {
            break;
        }
        bulletin.append(buffer.data(), *got);
    }
    file.reset();

    const bool wait = options.pauses && platform.stdinIsTerminal() && platform.stdoutIsTerminal();
    std::vector<std::string> pieces = terminalPieces(bulletin, platform.terminalCharset().isUtf8());
    if (wait && pieces.size() > 1) {
        platform.setRestoreSequence(ansi::kReset);
        platform.beginKeyInput();
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && wait) {
            platform.writeStdout(kBeforePrompt + std::string(kPausePrompt));
            platform.readByte();
            platform.writeStdout(kAfterPrompt);
        }
        platform.writeStdout(i + 1 == pieces.size() ? pieces[i] + std::string(ansi::kReset)
                                                    : pieces[i]);
    }
    if (wait && pieces.size() > 1) {
        platform.endKeyInput();
    }
    return true;
}

}  // namespace zavi
