// A terminal emulator for tests: feeds the bytes a program wrote to its
// terminal into libvterm (80 by 25 unless told otherwise) and answers what the
// screen shows: characters, colours as PC attribute bytes, the cursor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace zavi::testing {

struct Cell {
    std::string text;  // the character as UTF-8 ("" for an empty cell, shown as a blank)
    int foreground = -1;  // ANSI palette index 0-15, or -1 for the default colour
    int background = -1;  // ANSI palette index 0-15, or -1 for the default colour
    bool bold = false;
    bool blink = false;
};

class VtScreen {
public:
    explicit VtScreen(int rows = 25, int columns = 80);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    // Interprets bytes written to the terminal (UTF-8 and escape sequences).
    void feed(std::string_view bytes);

    // Row 1..rows, column 1..columns, as on the PC screen.
    Cell cell(int row, int column) const;
    // The row's characters as UTF-8, empty cells as blanks, trailing blanks removed.
    std::string rowText(int row) const;
    // Columns `first` to `last` of a row as UTF-8, blanks kept.
    std::string text(int row, int first, int last) const;
    // Every row, each followed by "\n".
    std::string screenText() const;
    // The PC attribute byte the cell shows (foreground + 16 x background,
    // 0x80 for blink), reading the default colours as light grey on black.
    int pcAttribute(int row, int column) const;
    // Cursor, 1-based.
    int cursorRow() const;
    int cursorColumn() const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace zavi::testing
