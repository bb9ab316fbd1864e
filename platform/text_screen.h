// A PC colour text screen of 80 by 25 cells, drawn on an ANSI/VT terminal or
// on a console's own text buffer.
//
// The programs think in DOS console terms: text windows, a current colour
// attribute byte (low nibble foreground, high nibble background, bit 7 blink),
// clearing a window, placing the cursor inside it. TextScreen keeps that
// state, the cells the screen is to show and the cells it shows. The
// operations change only the first; flush brings the screen to them, sending
// only the cells that differ:
//   - on a terminal (standard output is one), as terminal sequences with one
//     write: a cursor placement only where the next changed cell is not
//     where the cursor stands, a colour change only where a cell's attribute
//     is not the one before it, the characters in the terminal's character
//     set (platform/terminal_charset.h);
//   - on a console with a text buffer of its own (the DOS console), as the
//     changed cells written into it: no sequence is made there, nor read
//     back.
// Otherwise (standard output redirected) the screen operations draw nothing,
// while standard-output texts (writeText) still go out. An update that
// changes nothing sends nothing. The two ways are TerminalScreen and
// CellBufferScreen below; the platform makes the one its console is drawn
// as (Platform::openTextScreen), so that a program that draws a screen never
// asks which.
//
// A caller flushes after each update of the screen that is to be seen, and
// always before a tone, a wait or a key is read. The destructor flushes too.
//
// Texts are code page 437, one cell a character; a control byte in a text
// shows as kStandIn (terminal_charset.h).
//
// Sequences emitted:
//   ESC [ row ; col H     cursor placement (1-based, whole screen)
//   ESC [ n C             cursor forward, over cells that stay as they are
//   ESC [ 0 ; a ; b m     attribute: 30-37/90-97 foreground, 40-47 background,
//                         5 blink; ESC [ 0 m for the normal attribute
//   ESC [ 2 J             clearing the whole screen to the normal attribute
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// What a text screen holds and does, whatever the console it is drawn on.
class TextScreen {
  public:
    virtual ~TextScreen() = default;
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    // True when standard output is a terminal or the console and the screen
    // is drawn.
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
    // normal console way: "\n" moves to the start of the next line, a line
    // that reaches the right edge goes on at the start of the next, the screen
    // scrolls up at its bottom, "\a" rings the bell; and in the normal
    // attribute, the current one being set again after it. Written whether or
    // not standard output is a terminal: without one, as the bytes they are.
    virtual void writeText(std::string_view text) = 0;

    // Brings the screen to what the operations since the last flush made of
    // it: on a terminal with one write, on a console's text buffer by writing
    // the cells that changed. Sends nothing when nothing changed.
    virtual void flush() = 0;

  protected:
    explicit TextScreen(bool active);

    // A cell of the model: the character in bits 0-7 and the attribute in
    // bits 8 and up, a PC attribute byte or kDefaultColours.
    using Cell = std::uint32_t;
    using Cells = std::array<Cell, kScreenColumns * kScreenRows>;
    // A terminal's own colours, its normal attribute (ESC [ 0 m).
    static constexpr std::uint32_t kDefaultColours = 0x100;
    // A cell the program has not drawn: whatever the terminal showed there.
    static constexpr Cell kUndrawn = 0xFFFFFFFF;
    // The cursor's column once a character went into the last column: it
    // stays there, and the next character starts the next line.
    static constexpr int kPastEdge = kScreenColumns + 1;

    static constexpr std::size_t at(int row, int column) {
        return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
    }
    Cell cellOf(char character) const;
    void changed(int row) { changedRows_ |= std::uint32_t{1} << (row - 1); }
    // A standard-output text on the cells, as the console shows it.
    void drawText(std::string_view text);
    void newLine();
    // A standard-output text with every control byte but its line ends and
    // bells as kStandIn: nothing in it can move what the screen shows away
    // from what this model knows of it.
    static std::string shownText(std::string_view text);

    bool active_;
    // What the screen is to show, and what it shows.
    Cells wanted_;
    Cells shown_;
    std::uint32_t changedRows_ = 0;  // bit r - 1: row r of wanted_ may differ from shown_
    // The whole screen was cleared to the normal attribute since the last
    // flush: a terminal is sent ESC [ 2 J for it.
    bool clearedToNormal_ = false;

    int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
    int column_ = 1, row_ = 1;  // the cursor; column_ may be kPastEdge
    // Whether the program has placed the cursor yet: until then a terminal's
    // cursor stands wherever it stood, and a text goes there.
    bool placed_ = false;
    std::uint32_t normal_ = kDefaultColours;
    std::uint32_t attribute_ = kDefaultColours;
    // The bells the texts since the last flush rang.
    int bells_ = 0;
};

// The screen on an ANSI/VT terminal, drawn with sequences through standard
// output; with standard output no terminal, it draws nothing.
class TerminalScreen final : public TextScreen {
  public:
    explicit TerminalScreen(Platform& platform);
    ~TerminalScreen() override;

    void writeText(std::string_view text) override;
    void flush() override;

  private:
    static constexpr std::uint32_t kNoAttribute = 0xFFFFFFFF;

    // The changed cells as sequences into frame_.
    void sendChanges();
    void sendRow(int row);
    void sendCells(int row, int first, int last);
    void sendCursor(int row, int column);
    void sendAttribute(std::uint32_t attribute);
    // Code page 437 text into frame_, in the terminal's character set.
    void appendEncoded(std::string_view cp437);

    Platform& platform_;
    // The terminal's character set, asked for only once a text holds a
    // character beyond ASCII: finding out costs the system's locale set-up.
    const TerminalCharset* charset_ = nullptr;
    // Where the terminal's cursor stands (column kPastEdge as above) and the
    // attribute it writes in, once the frames sent have told it.
    bool cursorSent_ = false;
    int sentRow_ = 1, sentColumn_ = 1;
    std::uint32_t sentAttribute_ = kNoAttribute;
    std::string frame_;
};

// A console's own text screen, drawn on cell by cell: the PC's text buffer
// on DOS (msdos/msdos_console.cpp), which a CellBufferScreen draws on. A cell is a word as video
// memory holds it, the code page 437 character in the low byte and the attribute in the high one;
// what is written shows at once, and nothing of it goes through standard output.
class CellScreen {
  public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    using Cells = std::array<std::uint16_t, kColumns * kRows>;

    // What the screen shows: its cells, the cursor (0-based), and the
    // attribute the console had when the program started (its normal one).
    struct Shown {
        Cells cells{};
        int cursorRow = 0;
        int cursorColumn = 0;
        std::uint8_t normalAttribute = 0x07;
    };

    virtual ~CellScreen() = default;
    // What the screen shows now; before the program drew on it, whatever
    // was there when it started.
    virtual Shown shown() = 0;
    // Writes `count` cells on row `row` from column `column` on (0-based),
    // all on that row.
    virtual void writeCells(int row, int column, const std::uint16_t* cells, int count) = 0;
    // Ends a frame of writes: the cursor is shown at row, column (0-based).
    virtual void endFrame(int cursorRow, int cursorColumn) = 0;
    // Rings the console's bell.
    virtual void ringBell() = 0;
};

// The screen in a console's own text buffer, the changed cells written
// into it.
class CellBufferScreen final : public TextScreen {
  public:
    explicit CellBufferScreen(CellScreen& cells);
    ~CellBufferScreen() override;

    void writeText(std::string_view text) override;
    void flush() override;

  private:
    CellScreen& cells_;
    // Where its cursor was shown.
    int drawnRow_ = 1, drawnColumn_ = 1;
};

}  // namespace zavi
