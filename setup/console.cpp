#include "setup/console.h"

#include <optional>
#include <string>

#include "platform/ansi.h"
#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

constexpr int kEndOfInput = -1;
constexpr int kRefusedCharacter = -2;  // a character code page 437 cannot hold
constexpr int kEscapeSequence = -3;

constexpr char kBell = '\a';
constexpr int kBackspace = 0x08;
constexpr int kDelete = 0x7F;
constexpr int kEscape = 0x1B;

bool terminalInput(SetupConsole& console) {
    return console.platform.stdinIsTerminal();
}

const std::string kClearDialogue = ansi::cursorTo(kDialogueTop, 1) + std::string(ansi::kClearToEnd);

// The bytes that `text` goes to the terminal as.
std::string terminalBytes(SetupConsole& console, std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') {
            bytes += "\r\n";
        } else {
            bytes += c;
        }
    }
    return console.platform.terminalCharset().encode(bytes);
}

// After a stop the shell has had the screen: everything that shows now is
// sent again, from the fixed part down to the cursor.
void redrawScreen(SetupConsole& console) {
    console.platform.writeStdout(console.fixedScreen + terminalBytes(console, kClearDialogue) +
                                 console.sinceClear);
}

int takePending(SetupConsole& console) {
    int byte = console.pendingByte;
    console.pendingByte = -1;
    return byte;
}

int nextByte(SetupConsole& console) {
    if (console.pendingByte >= 0) {
        return takePending(console);
    }
    for (;;) {
        int byte = console.platform.readByte();
        if (byte != Platform::kContinued) {
            return byte;
        }
        redrawScreen(console);
    }
}

// The next byte if it comes within `milliseconds`, else Platform::kNoByteYet.
// A continue after a stop ends the wait too.
int nextByteWithin(SetupConsole& console, int milliseconds) {
    if (console.pendingByte >= 0) {
        return takePending(console);
    }
    int byte = console.platform.readByteWithin(milliseconds);
    if (byte == Platform::kContinued) {
        redrawScreen(console);
        return Platform::kNoByteYet;
    }
    return byte;
}

// The rest of a UTF-8 sequence whose lead byte has been read: the code page
// 437 byte of the character, or kRefusedCharacter for a character the code
// page lacks and for malformed input. A byte that cannot continue the
// sequence is kept for the next read.
int decodeUtf8(SetupConsole& console, int lead) {
    int length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        codePoint = static_cast<char32_t>(lead & 0x1F);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        codePoint = static_cast<char32_t>(lead & 0x0F);
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        codePoint = static_cast<char32_t>(lead & 0x07);
    } else {
        return kRefusedCharacter;
    }
    for (int i = 0; i < length; ++i) {
        int byte = nextByte(console);
        if (byte < 0) {
            return kRefusedCharacter;
        }
        if ((byte & 0xC0) != 0x80) {
            console.pendingByte = byte;
            return kRefusedCharacter;
        }
        codePoint = (codePoint << 6) | static_cast<char32_t>(byte & 0x3F);
    }
    std::optional<std::uint8_t> cp437 = unicodeToCp437(codePoint);
    return cp437 && *cp437 >= 0x80 ? *cp437 : kRefusedCharacter;
}

// After ESC from a terminal: swallows a CSI ("ESC [") or SS3 ("ESC O")
// sequence, which arrow and function keys send at once. Nothing within the
// wait, or anything else after the ESC, leaves the ESC alone; that other byte
// is kept for the next read. A sequence whose bytes stop coming ends there.
int readEscape(SetupConsole& console) {
    int byte = nextByteWithin(console, kEscapeWaitMilliseconds);
    if (byte == '[') {
        // Parameter and intermediate bytes up to the final byte 0x40-0x7E.
        do {
            byte = nextByteWithin(console, kEscapeWaitMilliseconds);
        } while (byte >= 0x20 && byte < 0x40);
        return kEscapeSequence;
    }
    if (byte == 'O') {
        nextByteWithin(console, kEscapeWaitMilliseconds);
        return kEscapeSequence;
    }
    if (byte >= 0) {
        console.pendingByte = byte;
    }
    return kEscape;
}

// The next key as a code page 437 byte (0-255), or one of the negative marks.
int readKey(SetupConsole& console) {
    int byte = nextByte(console);
    if (byte < 0) {
        return kEndOfInput;
    }
    if (!terminalInput(console)) {
        return byte;
    }
    if (byte == kEscape) {
        return readEscape(console);
    }
    if (byte < 0x80) {
        return byte;
    }
    const TerminalCharset& charset = console.platform.terminalCharset();
    if (charset.isUtf8()) {
        return decodeUtf8(console, byte);
    }
    const std::optional<std::uint8_t> typed =
        charset.typedCharacter(static_cast<std::uint8_t>(byte));
    return typed ? *typed : kRefusedCharacter;
}

void ringBell(SetupConsole& console) {
    writeDialogue(console, std::string(1, kBell));
}

}  // namespace

void writeDialogue(SetupConsole& console, std::string_view text) {
    const std::string bytes = terminalBytes(console, text);
    console.sinceClear += bytes;
    console.platform.writeStdout(bytes);
}

void drawFixedScreen(SetupConsole& console, std::string_view text) {
    const std::string bytes = terminalBytes(console, text);
    console.fixedScreen += bytes;
    console.platform.writeStdout(bytes);
}

void clearDialogue(SetupConsole& console) {
    writeDialogue(console, kClearDialogue);
    console.sinceClear.clear();
}

namespace {

// One key as readKeyInput takes it; nothing at the end of input.
std::optional<char> nextKey(SetupConsole& console) {
    for (;;) {
        int key = readKey(console);
        if (key == kEndOfInput) {
            return std::nullopt;
        }
        if (key == kRefusedCharacter) {
            ringBell(console);
            continue;
        }
        if (key == kEscapeSequence) {
            return static_cast<char>(kEscape);
        }
        return static_cast<char>(key);
    }
}

}  // namespace

char readKeyInput(SetupConsole& console) {
    if (const std::optional<char> key = nextKey(console)) {
        return *key;
    }
    throw InputEnded{};
}

std::string readLineInput(SetupConsole& console, std::size_t limit, Overlong overlong) {
    const bool echo = terminalInput(console);
    for (;;) {
        std::string line;
        // Characters typed beyond the limit are counted but not stored; the
        // stored text is always the first `limit` of them.
        std::size_t typed = 0;
        for (;;) {
            int key = readKey(console);
            if (key == kEndOfInput) {
                if (typed == 0) {
                    throw InputEnded{};
                }
                break;
            }
            if (key == '\n' || (key == '\r' && echo)) {
                break;
            }
            if (key == kBackspace || key == kDelete) {
                if (typed > 0) {
                    --typed;
                    if (line.size() > typed) {
                        line.pop_back();
                    }
                    if (echo) {
                        writeDialogue(console, "\b \b");
                    }
                }
                continue;
            }
            if (key < 0x20 || key == kRefusedCharacter || key == kEscapeSequence) {
                // Control characters would break the line structure of the
                // configuration file (0x1A even ends it for the reader).
                if (echo && key != '\r') {
                    ringBell(console);
                }
                continue;
            }
            ++typed;
            if (line.size() < limit) {
                line.push_back(static_cast<char>(key));
            }
            if (echo) {
                writeDialogue(console, std::string(1, static_cast<char>(key)));
            }
        }
        if (echo) {
            writeDialogue(console, "\n");
        }
        if (typed > limit && overlong == Overlong::kRefuse) {
            writeDialogue(console, "\aThat is too long: at most " + std::to_string(limit) +
                                       " characters. Please type it again:\n");
            continue;
        }
        return line;
    }
}

std::string readDirectoryInput(SetupConsole& console, std::size_t limit) {
    std::string line = readLineInput(console, limit);
    if (line.empty() && !terminalInput(console)) {
        throw KeysDoNotFit{};
    }
    return upperCase(line);
}

bool askConfirmation(SetupConsole& console) {
    writeDialogue(console, "Is this correct? [Y/n] ");
    return upperCase(std::string(1, readKeyInput(console))) != "N";
}

void waitForKey(SetupConsole& console) {
    writeDialogue(console, "\n< ENTER > ");
    // Any key continues; so does the end of a scripted input.
    static_cast<void>(nextKey(console));
}

}  // namespace zavi
