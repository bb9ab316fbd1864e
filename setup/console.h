// The setup program's dialogue on the terminal.
//
// The screen is an ANSI terminal: rows 1 to 5 hold the banner, rows 6 to 25
// are the dialogue region (a scroll region), and the dialogue is written as a
// stream of code page 437 text in which SGR sequences set the colours. Keys
// are read one at a time without echo; lines with echo and Backspace editing.
// What the operator types is held in code page 437.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

inline constexpr int kDialogueTop = 6;
inline constexpr int kDialogueBottom = 25;

struct SetupConsole {
    explicit SetupConsole(Platform& p) : platform(p) {}
    Platform& platform;
};

// Writes code page 437 text (with SGR sequences, "\n" a line end) at the cursor.
void writeDialogue(SetupConsole& console, std::string_view text);

// Blanks rows 6 to 25 and puts the cursor at the start of row 6.
void clearDialogue(SetupConsole& console);

// One key, without echo, as its code page 437 character.
char readKeyInput(SetupConsole& console);

// One line with echo, ended by Enter, without its line end, in code page 437.
// At most `limit` characters are taken; longer input is refused at the prompt.
std::string readLineInput(SetupConsole& console, std::size_t limit);

// Writes "Is this correct? [Y/n] " and reads a key; false only for N or n.
bool askConfirmation(SetupConsole& console);

// Writes "\n< ENTER > " and reads any key.
void waitForKey(SetupConsole& console);

}  // namespace zavi
