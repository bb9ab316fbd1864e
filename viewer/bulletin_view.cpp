// Turns a bulletin into terminal output and shows it, pausing where the host
// would.
#include "viewer/bulletin_view.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "common/bulletin_codes.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace zavi {

namespace {

constexpr char kEndOfText = '\x1A';

// What the clear code becomes: the cursor home and the screen cleared.
const std::string kClearCodeOutput = std::string(ansi::kHome) + std::string(ansi::kClearScreen);
// Saves the cursor and the colours, then shows the prompt in the terminal's own colours.
const std::string kBeforePrompt = std::string(ansi::kSaveCursor) + std::string(ansi::kReset);
// Back to where the prompt began, the prompt erased in plain colours, and the
// bulletin's colours again.
const std::string kAfterPrompt = std::string(ansi::kRestoreCursor) + std::string(ansi::kReset) +
                                 std::string(ansi::kClearLineToEnd) +
                                 std::string(ansi::kRestoreCursor);

// A CSI sequence longer than this is not one a bulletin writes; its ESC is dropped.
constexpr std::size_t kLongestSequence = 32;
constexpr std::string_view kPassedFinals = "mABCDHfJKsu";
constexpr std::size_t kReadChunk = 16 * 1024;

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

bool isPassedControl(char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a';
}

// A byte shown as a character: printable ASCII and the upper half of code
// page 437.
bool isCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte != 0x7F);
}

}  // namespace

std::size_t BulletinStream::takeText(std::string_view input, std::size_t at, std::string& out,
                                     bool& paused) {
    std::size_t end = at;
    while (end < input.size() && isCharacter(input[end])) {
        ++end;
    }
    if (end > at) {
        out += charset_.encode(input.substr(at, end - at));
        return end;
    }
    const char c = input[at];
    if (c == kEndOfText) {
        state_ = State::kEnded;
    } else if (c == kEscape) {
        state_ = State::kEscape;
    } else if (c == kClearCode) {
        out.append(kClearCodeOutput);
    } else if (c == kPauseCode) {
        paused = true;
    } else if (c == kHeaderCode) {
        // opens the header line; the host does not show it
    } else if (isPassedControl(c)) {
        out.push_back(c);
    }
    return at + 1;
}

std::size_t BulletinStream::convert(std::string_view input, std::string& out, bool& paused) {
    paused = false;
    std::size_t at = 0;
    while (at < input.size() && !paused && state_ != State::kEnded) {
        const char c = input[at];
        switch (state_) {
            case State::kText:
                at = takeText(input, at, out, paused);
                continue;
            case State::kEscape:
                if (c == kSequenceIntroducer) {
                    state_ = State::kSequence;
                    sequence_ = {kEscape, kSequenceIntroducer};
                    intermediates_ = false;
                } else if (c != '\0' && kControlStringOpeners.find(c) != std::string_view::npos) {
                    state_ = State::kControlString;
                } else {
                    state_ = State::kText;  // a lone ESC is dropped; `c` is text again
                    continue;
                }
                break;
            case State::kSequence: {
                const SequenceByte kind = sequenceByte(c, intermediates_);
                if (sequence_.size() >= kLongestSequence || kind == SequenceByte::kOther) {
                    // Not a sequence a bulletin writes: its ESC is dropped,
                    // what followed it is text, and so is `c`.
                    finish(out);
                    continue;
                }
                sequence_.push_back(c);
                if (kind == SequenceByte::kIntermediate) {
                    intermediates_ = true;
                } else if (kind == SequenceByte::kFinal) {
                    if (isDrawingSequence(sequence_)) {
                        out += sequence_;
                    }
                    state_ = State::kText;
                }
                break;
            }
            case State::kControlString:
                if (c == '\a') {
                    state_ = State::kText;
                } else if (c == kEscape) {
                    state_ = State::kControlStringEscape;
                }
                break;
            case State::kControlStringEscape:
                if (c == '\\' || c == '\a') {
                    state_ = State::kText;
                } else if (c != kEscape) {
                    state_ = State::kControlString;
                }
                break;
            case State::kEnded:
                break;
        }
        ++at;
    }
    return at;
}

void BulletinStream::finish(std::string& out) {
    if (state_ == State::kSequence) {
        // Parameter and intermediate bytes: printable ASCII, shown as they are.
        out.append(sequence_, 1, std::string::npos);
        sequence_.clear();
    }
    if (state_ != State::kEnded) {
        state_ = State::kText;
    }
}

std::vector<std::string> terminalPieces(std::string_view bulletin, const TerminalCharset& charset) {
    std::vector<std::string> pieces(1);
    BulletinStream stream(charset);
    while (!bulletin.empty() && !stream.ended()) {
        bool paused = false;
        bulletin.remove_prefix(stream.convert(bulletin, pieces.back(), paused));
        if (paused) {
            pieces.emplace_back();
        }
    }
    stream.finish(pieces.back());
    return pieces;
}

Status viewBulletin(Platform& platform, std::string_view path, const ViewOptions& options) {
    // Bulletins have DOS names: SFNOD1.CLR is found as sfnod1.clr too.
    Opened<InputFile> opened = openForReading(platform, path);
    if (!opened) {
        return Failure{kBulletinNotOpened, std::string(path), opened.error()};
    }
    InputFile& file = *opened;
    const TerminalCharset& charset =
        options.charset ? *options.charset : platform.terminalCharset();
    const bool wait = options.pauses && platform.stdinIsTerminal() && platform.stdoutIsTerminal();
    BulletinStream stream(charset);
    std::vector<char> buffer(kReadChunk);
    std::string out;
    bool shown = false;
    bool waitedForKeys = false;
    std::optional<SystemError> readError;
    for (std::uint64_t offset = 0; !stream.ended();) {
        const SystemResult<std::size_t> got = file.readAt(offset, buffer.data(), buffer.size());
        if (!got) {
            readError = got.error();
            break;
        }
        if (*got == 0) {
            break;
        }
        offset += *got;
        for (std::string_view input(buffer.data(), *got); !input.empty() && !stream.ended();) {
            bool paused = false;
            input.remove_prefix(stream.convert(input, out, paused));
            if (paused && wait) {
                if (!waitedForKeys) {
                    platform.setRestoreSequence(ansi::kReset);
                    platform.beginKeyInput();
                    waitedForKeys = true;
                }
                platform.writeStdout(out + kBeforePrompt + std::string(kPausePrompt));
                out.clear();
                platform.readByte();
                platform.writeStdout(kAfterPrompt);
                shown = true;
            }
        }
        if (!out.empty()) {
            platform.writeStdout(out);
            out.clear();
            shown = true;
        }
    }
    // A read that fails ends the bulletin there: what was shown is left in
    // the terminal's own colours, and the failure is told.
    if (!readError) {
        stream.finish(out);
    }
    if (shown || !readError) {
        platform.writeStdout(out + std::string(ansi::kReset));
    }
    if (waitedForKeys) {
        platform.endKeyInput();
    }
    if (readError) {
        return Failure{kBulletinReadFailed, std::string(path), readError};
    }
    return Status();
}

}  // namespace zavi
