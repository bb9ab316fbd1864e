// A PC colour text screen of 80 by 25 cells, drawn on an ANSI/VT terminal.
//
// The programs think in DOS console terms: text windows, a current colour
// attribute byte (low nibble foreground, high nibble background, bit 7 blink),
// clearing a window, placing the cursor inside it. TextScreen keeps that state
// and turns each operation into terminal sequences on standard output. It draws
// only when standard output is a terminal; otherwise its screen operations
// write nothing, while standard-output texts (writeText) still go out.
//
// What the operations produce is collected into a frame, which flush sends
// with one write: a caller flushes after each update of the screen, and so
// always before a tone, a wait or a key is read. The destructor flushes too.
//
// Texts are code page 437, sent in the terminal's character set
// (platform/terminal_charset.h).
//
// Sequences emitted:
//   ESC [ row ; col H     cursor placement (1-based, whole screen)
//   ESC [ 0 ; a ; b m     attribute: 30-37/90-97 foreground, 40-47 background,
//                         5 blink; ESC [ 0 m for the normal attribute
//   ESC [ 2 J             clearing the whole screen
//   blanks                clearing a smaller window, row by row
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

class TextScreen {
  public:
    explicit TextScreen(Platform& platform);
    ~TextScreen();
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    // True when standard output is a terminal and the screen is drawn.
    bool active() const { return active_; }

    // Makes columns left..right of rows top..bottom (1-based, whole screen)
    // the current window and puts the cursor at its top-left corner.
    void setWindow(int left, int top, int right, int bottom);
    // The whole screen as window.
    void resetWindow() { setWindow(1, 1, kScreenColumns, kScreenRows); }
    // The attribute for what is cleared and written from now on.
    void setAttribute(std::uint8_t attribute);
    // The attribute the console had when the program started.
    void setNormalAttribute();
    // Fills the current window with blanks in the current attribute and puts
    // the cursor at its top-left corner.
    void clearWindow();
    // Places the cursor at column x, row y of the current window (1-based).
    void moveTo(int x, int y);
    // Writes code page 437 text at the cursor in the current attribute. Text
    // that would pass the window's right edge is cut there.
    void write(std::string_view text);

    // Writes a standard-output text at the cursor, whatever the window, in the
    // normal console way: "\n" moves to the start of the next line, and in the
    // normal attribute, the current one being set again after it. Written
    // whether or not standard output is a terminal.
    void writeText(std::string_view text);

    // Sends what was collected since the last flush, with one write.
    void flush();

  private:
    void send(std::string_view bytes);
    void sendCursor();
    void sendAttribute();
    std::string encode(std::string_view cp437);

    Platform& platform_;
    bool active_;
    // The terminal's character set, asked for only once a text holds a
    // character beyond ASCII: finding out costs the system's locale set-up.
    const TerminalCharset* charset_ = nullptr;
    int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
    int column_ = 1, row_ = 1;
    std::optional<std::uint8_t> attribute_;
    // The attribute the terminal has been told last, once it has been told one.
    bool attributeSent_ = false;
    std::optional<std::uint8_t> sentAttribute_;
    std::string frame_;
};

}  // namespace zavi
