// A console drawn cell by cell as the programs' output meets it: an 80x25
// grid of PC cells (a code page 437 character and an attribute byte, as
// video memory holds them) that takes the bytes a terminal on Linux gets and
// does with them what that terminal does. So the setup program's screens are
// drawn on DOS from the same bytes, with no ANSI.SYS loaded; the DOS console
// (msdos/msdos_console.cpp) copies the rows that changed into video memory.
// The generator's screen writes its cells itself (CellScreen, text_screen.h),
// and they are put here as well, so that this grid always holds what is
// shown. Nothing here knows of DOS: the Linux build's tests hold the grid
// against the terminal it draws on.
//
// What it understands is what the programs send (platform/ansi.h):
//   printable bytes     written at the cursor in the current attribute; at
//                       the right edge the cursor waits there, and the next
//                       character goes to the start of the next line
//   CR, LF, BS, HT      column 1; next line, scrolling the scroll region at
//                       its bottom (LF also to column 1 in new-line mode);
//                       one column back; the next tab stop
//   BEL                 counted, for the console to ring
//   ESC [ r ; c H       cursor placement (also "f"; missing numbers are 1)
//   ESC [ n A/B/C/D     cursor up, down, forward, back
//   ESC [ n J, ESC [ n K   erasing the screen, the line (0 from the cursor,
//                       1 up to it, 2 all) in the current attribute
//   ESC [ ... m         attribute, as sgr.h applies it (the normal one is
//                       the attribute the grid was made with)
//   ESC [ t ; b r       scroll region (the whole screen without numbers),
//                       cursor to the top left
//   ESC 7, ESC 8, ESC [ s, ESC [ u   saving and restoring the cursor and
//                       the attribute
// Other sequences are read to their end and have no effect; other control
// bytes and DEL have none either. A control byte inside a sequence acts as
// outside it, and the sequence goes on; CAN and SUB end it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/sgr.h"

namespace zavi {

class CellTerminal {
  public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    // A cell as a word of video memory: the character in the low byte, the
    // attribute in the high one.
    using Cells = std::array<std::uint16_t, kColumns * kRows>;

    // A blank screen in `normalAttribute`, the attribute of ESC [ 0 m.
    explicit CellTerminal(std::uint8_t normalAttribute);

    // Starts from what the screen shows (cursor 0-based).
    void load(const Cells& cells, int cursorRow, int cursorColumn);
    // In new-line mode a line feed (LF, not VT or FF) also returns to the
    // first column, as a terminal shows it behind a driver that sends CR LF
    // for LF (Linux's ONLCR).
    void setNewLineMode(bool on) { newLineMode_ = on; }

    void feed(std::string_view bytes);
    // What a program that draws cells itself (CellScreen) puts on the screen:
    // `count` cells on row `row` from column `column` on (0-based); and where
    // it leaves the cursor. The rows are not noted as changed: that program
    // has shown them already.
    void put(int row, int column, const std::uint16_t* cells, int count);
    void placeCursor(int row, int column) { moveTo(row, column); }

    const Cells& cells() const { return cells_; }
    std::uint8_t character(int row, int column) const;  // 0-based
    std::uint8_t attribute(int row, int column) const;
    int cursorRow() const { return row_; }  // 0-based
    int cursorColumn() const { return column_; }
    // The attribute of ESC [ 0 m.
    std::uint8_t normalAttribute() const { return normalAttribute_; }

    // The first and last row (0-based) changed since the last call, if any.
    std::optional<std::pair<int, int>> takeChangedRows();
    // The BEL bytes since the last call.
    int takeBells();

  private:
    struct Saved {
        int row = 0;
        int column = 0;
        SgrState pen;
    };
    enum class State { kText, kEscape, kSequence };
    // Parameter bytes of a sequence beyond these are read and ignored.
    static constexpr std::size_t kMostParameterBytes = 64;

    static bool isPrintable(std::uint8_t byte) { return !isControlByte(static_cast<char>(byte)); }
    std::size_t printRun(std::string_view bytes, std::size_t start);
    void control(std::uint8_t byte);
    void escape(std::uint8_t byte);
    void sequence(std::uint8_t final);
    void parseParameters();
    int parameter(std::size_t index, int fallback) const;
    void lineFeed();
    void scrollUp();
    void erase(int fromRow, int fromColumn, int toRow, int toColumn);
    void changed(int first, int last);
    void penChanged();
    std::uint16_t blank() const;
    void moveTo(int row, int column);
    // ESC 7 and CSI s; ESC 8 and CSI u.
    void saveCursor();
    void restoreCursor();

    Cells cells_{};
    std::uint8_t normalAttribute_;
    SgrState normal_;
    SgrState pen_;
    std::uint8_t attribute_ = 0;  // the pen's attribute byte, kept as the pen changes
    Saved saved_;
    int row_ = 0;
    int column_ = 0;
    bool wrapPending_ = false;
    bool newLineMode_ = false;
    int top_ = 0;
    int bottom_ = kRows - 1;
    State state_ = State::kText;
    std::array<char, kMostParameterBytes> parameters_{};
    std::size_t parameterLength_ = 0;
    static constexpr int kMissing = -1;
    std::array<int, kMostParameterBytes + 1> values_{};  // parsed at the end of a sequence
    std::size_t parameterCount_ = 0;
    std::optional<std::pair<int, int>> changedRows_;
    int bells_ = 0;
};

}  // namespace zavi
