// A terminal emulator for tests: feeds the bytes a program wrote to its
// terminal into libvterm (80 by 25 unless told otherwise) and answers what the
// screen shows: characters, colours as PC attribute bytes, the cursor.
//
// Colours are kept as the terminal got them: SGR 30-37 / 40-47 give palette
// indices 0-7, SGR 90-97 / 100-107 give 8-15, SGR 38;5;n / 48;5;n give n.
// libvterm does not turn bold into a bright index; the bold flag stays a flag
// of its own. pcAttribute() reads the cell the way a PC console driver
// (ANSI.SYS) shows it, where bold brightens the foreground.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace zavi::testing {

inline constexpr int kDefaultColour = -1;  // the terminal's default colour
inline constexpr int kRgbColour = -2;      // a direct (24-bit) colour

struct Cell {
    std::string text;  // the character as UTF-8 ("" for an empty cell, shown as a blank)
    int foreground = kDefaultColour;  // palette index 0-255, kDefaultColour or kRgbColour
    int background = kDefaultColour;  // palette index 0-255, kDefaultColour or kRgbColour
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// The PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8-15 their bright forms) of an ANSI palette index
// 0-15 (black, red, green, yellow, blue, magenta, cyan, white, then bright).
// -1 for any other index.
int pcColourOfAnsiIndex(int index);

class VtScreen {
  public:
    explicit VtScreen(int rows = 25, int columns = 80);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    // Interprets bytes written to the terminal (UTF-8 and escape sequences).
    // Note that a real terminal's line discipline turns "\n" into CR LF; bytes
    // fed here directly need "\r\n" to start a new line at column 1.
    void feed(std::string_view bytes);

    // Where the terminal's answers go (device attributes, cursor position
    // reports and the like). Without a handler they are dropped.
    void setReplyHandler(std::function<void(std::string_view)> handler);

    // Row 1..rows, column 1..columns, as on the PC screen. Throws
    // std::out_of_range outside the screen.
    Cell cell(int row, int column) const;
    // The row's characters as UTF-8, empty cells as blanks, trailing blanks removed.
    std::string rowText(int row) const;
    // Columns `first` to `last` of a row as UTF-8, blanks kept.
    std::string text(int row, int first, int last) const;
    // Every row, each followed by "\n".
    std::string screenText() const;
    // True when some row shows `utf8`.
    bool contains(std::string_view utf8) const;
    // The PC attribute byte the cell shows (foreground + 16 x background,
    // 0x80 for blink), reading the default colours as light grey on black,
    // bold as a bright foreground and reverse as swapped colours, as a PC
    // console driver shows them. -1 when a colour has no PC counterpart
    // (palette index above 15, direct colour).
    int pcAttribute(int row, int column) const;
    // The PC attribute that text written now would get (the terminal's
    // current pen), read as pcAttribute() reads a cell.
    int penPcAttribute() const;
    // Cursor, 1-based.
    int cursorRow() const;
    int cursorColumn() const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }

  private:
    static void onOutput(const char* bytes, std::size_t length, void* user);
    void checkPosition(int row, int column) const;
    static int pcAttributeOf(const Cell& cell);

    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
    std::function<void(std::string_view)> replyHandler_;
};

}  // namespace zavi::testing
