// The setup program's dialogue on the terminal.
//
// The screen is an ANSI terminal of 80 by 25: rows 1 to 5 hold the banner,
// rows 6 to 25 are the dialogue region (a scroll region), and the dialogue is
// written as a stream of code page 437 text in which SGR sequences set the
// colours. "\n" goes out as CR LF; on a UTF-8 terminal every character is sent
// as UTF-8. Sequences emitted besides those in the texts themselves:
//   ESC [ 6 ; 25 r        the dialogue region as scroll region
//   ESC [ r               the whole screen as scroll region again
//   ESC [ row ; col H     cursor placement
//   ESC [ J               clearing from the cursor to the end of the screen
//   ESC [ 2 J             clearing the whole screen (at start)
//   ESC 7 / ESC 8         saving and restoring the cursor around ESC [ r
//   BEL                   a refused key or character
//
// Input: keys are read one at a time without echo; lines with echo and
// Backspace editing. What the operator types is held in code page 437: on a
// UTF-8 terminal the typed characters are decoded and a character that code
// page 437 cannot hold is refused with a bell. An escape sequence (arrow and
// function keys) counts as one key, ESC, and is never stored in a line;
// other control characters are not stored in lines either. A lone Escape key
// is that key once nothing has followed it for kEscapeWaitMilliseconds, so
// it never takes the next key with it. When standard input is no terminal,
// keys and lines are read from it as plain bytes, without echo (a scripted
// dialogue): each byte is a key, LF ends a line, CR is dropped.
//
// After the program was stopped (Ctrl-Z) and continued, the next read draws
// the screen again: the banner, the dialogue region and everything written
// since the region was last cleared, typed characters included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

inline constexpr int kDialogueTop = 6;
inline constexpr int kDialogueBottom = 25;
// How long the bytes of an arrow or function key may lag behind its ESC.
// Terminals send them in one write; a person cannot type ESC and the next key
// within it.
inline constexpr int kEscapeWaitMilliseconds = 50;

// Thrown by the input calls when standard input has ended, from wherever the
// dialogue is. Only runSetup (dialogue.h) catches it: it says that nothing
// was changed and ends the program.
struct InputEnded {};

// Thrown, as InputEnded is, when keys read from a file (standard input is no
// terminal) cannot be this dialogue's answers: an empty line came where a
// directory is typed. A file of one answer a line, its line ends taken for
// keys, comes to that, and would otherwise end as a ZAVI.CFG of empty
// directories. Only runSetup catches it: it says so, changes nothing and
// ends the program.
struct KeysDoNotFit {};

struct SetupConsole {
    explicit SetupConsole(Platform& p) : platform(p) {}
    Platform& platform;
    int pendingByte = -1;  // an input byte read ahead and not yet used
    // What a redraw sends, as it went to the terminal: the screen's fixed
    // part, and everything written since the dialogue region was cleared.
    std::string fixedScreen;
    std::string sinceClear;
};

// Writes text that stays on the screen for the whole run (the banner and the
// scroll region); a redraw after a stop sends it first.
void drawFixedScreen(SetupConsole& console, std::string_view text);

// Writes code page 437 text (with SGR sequences, "\n" a line end) at the cursor.
void writeDialogue(SetupConsole& console, std::string_view text);

// Blanks rows 6 to 25 and puts the cursor at the start of row 6.
void clearDialogue(SetupConsole& console);

// One key, without echo, as its code page 437 character. Enter gives CR (or
// LF, as the terminal sends it); an escape sequence gives ESC. Throws
// InputEnded at the end of input.
char readKeyInput(SetupConsole& console);

// What readLineInput does with a line longer than its limit.
enum class Overlong {
    kRefuse,  // says so and reads the line again
    kCut,     // keeps the first `limit` characters
};

// One line with echo, ended by Enter, without its line end, in code page 437,
// of at most `limit` characters. A longer line is refused with a message and
// read again, or cut, as `overlong` says. Throws InputEnded at the end of
// input when nothing of the line was typed.
std::string readLineInput(SetupConsole& console, std::size_t limit,
                          Overlong overlong = Overlong::kRefuse);

// A directory typed as readLineInput reads a line, upper-cased. From a file
// of keys an empty one throws KeysDoNotFit; at a terminal it is taken, as
// every typed value is.
std::string readDirectoryInput(SetupConsole& console, std::size_t limit);

// Writes "Is this correct? [Y/n] " and reads a key; false only for N or n.
bool askConfirmation(SetupConsole& console);

// Writes "\n< ENTER > " and reads any key. The end of input counts as a key.
void waitForKey(SetupConsole& console);

}  // namespace zavi
