// The console of the DOS platform: the text screen drawn on cell by cell,
// standard output drawn into it, standard error, keys through DOS, and what
// is given back to the console at exit.
//
// When standard output is the console, its text screen is a CellScreen
// (platform/text_screen.h): the generator's progress screen writes its
// changed cells straight into video memory. What the programs write to standard
// output there instead, the bytes a terminal on Linux gets (the setup
// program's dialogue), goes through a CellTerminal (a line feed starting its
// line at the first column, as Linux's terminal driver makes it) and the
// rows it changed are copied into video memory, with the hardware cursor
// placed after them. Both keep the one CellTerminal's cells as what the
// screen shows. Nothing reaches DOS's own console output, so no ANSI.SYS is
// needed and no sequence shows as text. Redirected to a file or another
// device, standard output gets the bytes as they are, as on Linux.
//
// Keys from the console come through DOS (function 07h: no echo, no Ctrl-C
// test) one byte at a time; an extended key, which DOS gives as a 0 byte and
// then its scan code, is handed on as the terminal sequence ESC [ <scan> ~,
// which the setup program takes as one key as it takes a terminal's arrow
// keys. Redirected input is read from its file as bytes.
#include <dos.h>
#include <dpmi.h>
#include <go32.h>
#include <io.h>
#include <pc.h>
#include <signal.h>
#include <stdio.h>
#include <sys/farptr.h>
#include <sys/movedata.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/cell_terminal.h"
#include "platform/msdos/msdos_platform.h"
#include "platform/terminal_charset.h"
#include "platform/text_screen.h"

namespace zavi::msdos {

namespace {

// IOCTL "get device information": a device, and which console it is.
constexpr unsigned kDevice = 0x80;
constexpr unsigned kConsoleInput = 0x01;
constexpr unsigned kConsoleOutput = 0x02;
constexpr unsigned kNulDevice = 0x04;
constexpr std::uint8_t kPlainAttribute = 0x07;

// The BIOS data area (segment 0040h) and the CRT controller's registers.
constexpr unsigned long kBiosColumns = 0x44A;        // word: columns of the text mode
constexpr unsigned long kBiosPageStart = 0x44E;      // word: the page's offset in video memory
constexpr unsigned long kBiosCursorOfPage0 = 0x450;  // column, then row
constexpr unsigned long kBiosActivePage = 0x462;
constexpr unsigned long kBiosTicks = 0x46C;     // doubleword: timer ticks since midnight
constexpr unsigned long kBiosCrtcPort = 0x463;  // word: 3D4h colour, 3B4h monochrome
constexpr unsigned char kCursorLocationHigh = 0x0E;
constexpr unsigned char kCursorLocationLow = 0x0F;

struct ConsoleState {
    std::optional<bool> stdoutIsConsole;
    std::optional<bool> stdinIsConsole;
    std::optional<CellTerminal> screen;
    std::string pendingKeys;  // the rest of an extended key's sequence
    std::string restoreSequence;
    bool atExitRegistered = false;
    // Where the hardware cursor was last put: placing it is a BIOS call,
    // and most of what the programs draw leaves it where it was.
    int cursorRow = -1;
    int cursorColumn = -1;
    // What the cell screen was given, for the benchmark (ZAVI_DOS_CELL_COUNT).
    unsigned long cellsWritten = 0;
    unsigned long frames = 0;
};
ConsoleState gConsole;

// True when the handle is the device `which` names (console input or
// output, NUL). DOS sets bit 15 of the word for many devices, so it is taken
// unsigned; -1 (all bits) is its answer for a handle that is not open.
bool isDevice(int fd, unsigned which) {
    const auto information = static_cast<unsigned short>(_get_dev_info(fd));
    return information != 0xFFFF && (information & (kDevice | which)) == (kDevice | which);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::_write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The screen as DOS shows it when the program starts: its first 25 rows,
// the cursor, and the attribute under the cursor as the normal one (as
// conio takes it).
CellTerminal& screen() {
    if (!gConsole.screen) {
        CellTerminal::Cells cells;
        cells.fill(static_cast<std::uint16_t>(' ' | (kPlainAttribute << 8)));
        int row = 0;
        int column = 0;
        ScreenGetCursor(&row, &column);
        std::uint8_t normal = kPlainAttribute;
        if (ScreenCols() == CellTerminal::kColumns && ScreenRows() >= CellTerminal::kRows) {
            std::vector<std::uint16_t> shown(static_cast<std::size_t>(ScreenCols() * ScreenRows()));
            ScreenRetrieve(shown.data());
            std::copy(shown.begin(), shown.begin() + cells.size(), cells.begin());
            if (row < CellTerminal::kRows && column < CellTerminal::kColumns) {
                const auto under = static_cast<std::uint8_t>(
                    cells[static_cast<std::size_t>(row * CellTerminal::kColumns + column)] >> 8);
                // A foreground in its own background colour would make
                // every text after ESC [ 0 m vanish.
                normal = (under & 0x0F) == ((under >> 4) & 0x07) ? kPlainAttribute : under;
            }
        }
        gConsole.screen.emplace(normal);
        // What the terminal driver does on Linux before a terminal sees the
        // bytes (ONLCR): a line feed starts the new line at its first column.
        gConsole.screen->setNewLineMode(true);
        gConsole.screen->load(cells, row, column);
        gConsole.cursorRow = row;
        gConsole.cursorColumn = column;
    }
    return *gConsole.screen;
}

// The BIOS's teletype output rings the speaker for a BEL and draws nothing.
void ringConsoleBell() {
    __dpmi_regs regs{};
    regs.h.ah = 0x0E;
    regs.h.al = '\a';
    __dpmi_int(0x10, &regs);
}

// Puts the hardware cursor where the BIOS would (INT 10h function 02h), but
// without a trip to real mode for every text the programs show: the CRT
// controller's cursor location, and the BIOS's own note of it for page 0,
// which DOS and the BIOS go by afterwards. Any other page or adapter is the
// BIOS's to do.
void placeCursor(int row, int column) {
    const unsigned short crtc = _farpeekw(_dos_ds, kBiosCrtcPort);
    if (_farpeekb(_dos_ds, kBiosActivePage) != 0 || (crtc != 0x3D4 && crtc != 0x3B4)) {
        ScreenSetCursor(row, column);
        return;
    }
    const unsigned location = _farpeekw(_dos_ds, kBiosPageStart) / 2 +
                              static_cast<unsigned>(row) * _farpeekw(_dos_ds, kBiosColumns) +
                              static_cast<unsigned>(column);
    outportb(crtc, kCursorLocationHigh);
    outportb(crtc + 1, static_cast<unsigned char>(location >> 8));
    outportb(crtc, kCursorLocationLow);
    outportb(crtc + 1, static_cast<unsigned char>(location & 0xFF));
    _farpokeb(_dos_ds, kBiosCursorOfPage0, static_cast<unsigned char>(column));
    _farpokeb(_dos_ds, kBiosCursorOfPage0 + 1, static_cast<unsigned char>(row));
}

// The hardware cursor where the screen's cursor is, when it moved.
void showCursor(const CellTerminal& terminal) {
    if (terminal.cursorRow() != gConsole.cursorRow ||
        terminal.cursorColumn() != gConsole.cursorColumn) {
        gConsole.cursorRow = terminal.cursorRow();
        gConsole.cursorColumn = terminal.cursorColumn();
        placeCursor(gConsole.cursorRow, gConsole.cursorColumn);
    }
}

void draw(std::string_view bytes) {
    CellTerminal& terminal = screen();
    terminal.feed(bytes);
    if (const auto rows = terminal.takeChangedRows()) {
        for (int row = rows->first; row <= rows->second; ++row) {
            ScreenUpdateLine(
                &terminal.cells()[static_cast<std::size_t>(row * CellTerminal::kColumns)], row);
        }
    }
    showCursor(terminal);
    for (int bells = terminal.takeBells(); bells > 0; --bells) {
        ringConsoleBell();
    }
}

bool stdoutIsConsole() {
    if (!gConsole.stdoutIsConsole) {
        gConsole.stdoutIsConsole = isDevice(STDOUT_FILENO, kConsoleOutput);
    }
    return *gConsole.stdoutIsConsole;
}

// The text screen drawn on cell by cell: each stretch of cells goes into
// video memory as it is, one copy of its words, and into the CellTerminal's
// cells, so that what standard output draws later starts from what is shown.
class ConsoleCells final : public CellScreen {
  public:
    Shown shown() override {
        const CellTerminal& terminal = screen();
        Shown shown;
        std::copy(terminal.cells().begin(), terminal.cells().end(), shown.cells.begin());
        shown.cursorRow = terminal.cursorRow();
        shown.cursorColumn = terminal.cursorColumn();
        shown.normalAttribute = terminal.normalAttribute();
        return shown;
    }

    void writeCells(int row, int column, const std::uint16_t* cells, int count) override {
        screen().put(row, column, cells, count);
        dosmemput(cells, static_cast<std::size_t>(count) * 2,
                  ScreenPrimary + static_cast<unsigned long>(row * ScreenCols() + column) * 2);
        gConsole.cellsWritten += static_cast<unsigned long>(count);
    }

    void endFrame(int cursorRow, int cursorColumn) override {
        CellTerminal& terminal = screen();
        terminal.placeCursor(cursorRow, cursorColumn);
        showCursor(terminal);
        ++gConsole.frames;
    }

    void ringBell() override { ringConsoleBell(); }
};

void writeOutput(std::string_view bytes) {
    if (stdoutIsConsole()) {
        draw(bytes);
    } else {
        writeAll(STDOUT_FILENO, bytes);
    }
}

void giveConsoleBack() {
    const std::string sequence = std::move(gConsole.restoreSequence);
    gConsole.restoreSequence.clear();
    writeOutput(sequence);
}

extern "C" void restoreAtExit() {
    giveConsoleBack();
}

// DOS function 0Bh: is a key waiting?
bool keyWaiting() {
    __dpmi_regs regs{};
    regs.h.ah = 0x0B;
    __dpmi_int(0x21, &regs);
    return regs.h.al == 0xFF;
}

// DOS function 07h: the next key, without echo, waiting for it.
int nextKey() {
    __dpmi_regs regs{};
    regs.h.ah = 0x07;
    __dpmi_int(0x21, &regs);
    return regs.h.al;
}

int takePendingKey() {
    const auto byte = static_cast<unsigned char>(gConsole.pendingKeys.front());
    gConsole.pendingKeys.erase(0, 1);
    return byte;
}

int readConsoleKey() {
    const int key = nextKey();
    if (key != 0) {
        return key;
    }
    gConsole.pendingKeys = "[" + std::to_string(nextKey()) + "~";
    return 0x1B;
}

// Input from NUL has ended before it began, as on DOS (DOSBox's NUL would
// give zeros for ever).
int readRedirectedByte() {
    static const bool fromNul = isDevice(STDIN_FILENO, kNulDevice);
    unsigned char byte = 0;
    return !fromNul && ::_read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}

#ifdef ZAVI_DOS_CELL_COUNT
// A counting build, for the benchmark (scripts/bench-dos.sh): at the exit,
// "cells <written> frames <frames>" goes to C:\CELLS.TXT.
void writeCellCount() {
    if (FILE* file = fopen("C:\\CELLS.TXT", "w")) {
        fprintf(file, "cells %lu frames %lu\n", gConsole.cellsWritten, gConsole.frames);
        fclose(file);
    }
}

__attribute__((constructor)) void countCells() {
    std::atexit(writeCellCount);
}
#endif

}  // namespace

MsdosPlatform::MsdosPlatform() {
    answerCriticalErrorsWithFail();
}

MsdosPlatform::~MsdosPlatform() = default;

bool MsdosPlatform::stdoutIsTerminal() {
    return stdoutIsConsole();
}

// The console shows code page 437 itself: the bytes 0x80 to 0x9F are letters
// there, never controls.
const TerminalCharset& MsdosPlatform::terminalCharset() {
    static const TerminalCharset charset = TerminalCharset::codePage437();
    return charset;
}

// The text mode's size as the BIOS keeps it.
std::optional<TerminalSize> MsdosPlatform::terminalSize() {
    if (!stdoutIsTerminal()) {
        return std::nullopt;
    }
    return TerminalSize{ScreenCols(), ScreenRows()};
}

void MsdosPlatform::writeStdout(std::string_view bytes) {
    writeOutput(bytes);
}

// A message as a DOS text: its control bytes shown as stand-ins, each line
// ending in CR LF.
void MsdosPlatform::writeStandardError(std::string_view message) {
    std::string text;
    for (char c : visibleControls(message)) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    writeAll(STDERR_FILENO, text);
}

// On the console, the screen is drawn into its text buffer; a redirected
// standard output gets the bytes a terminal would.
std::unique_ptr<TextScreen> MsdosPlatform::openTextScreen() {
    static ConsoleCells cells;
    if (stdoutIsConsole()) {
        return std::make_unique<CellBufferScreen>(cells);
    }
    return std::make_unique<TerminalScreen>(*this);
}

// The BIOS counts the timer's ticks since midnight, 18.2 a second, in its
// data area: read there, the clock costs a move from memory, and a tick is
// taken for 55 ms. Past midnight the count starts again, and the clock goes
// on from where it stood.
std::int64_t MsdosPlatform::steadyMilliseconds() {
    constexpr std::int64_t kDayMilliseconds = std::int64_t{0x1800B0} * 55;
    static std::uint32_t lastTicks = 0;
    static std::int64_t atMidnight = 0;
    const std::uint32_t ticks = _farpeekl(_dos_ds, kBiosTicks);
    if (ticks < lastTicks) {
        atMidnight += kDayMilliseconds;
    }
    lastTicks = ticks;
    return atMidnight + static_cast<std::int64_t>(ticks * 55u);
}

bool MsdosPlatform::stdinIsTerminal() {
    if (!gConsole.stdinIsConsole) {
        gConsole.stdinIsConsole = isDevice(STDIN_FILENO, kConsoleInput);
    }
    return *gConsole.stdinIsConsole;
}

// Keys are read from DOS one at a time without echo anyway; what is set up
// here is the giving back of the console on every way out.
void MsdosPlatform::beginKeyInput() {
    if (!gConsole.atExitRegistered) {
        gConsole.atExitRegistered = true;
        std::atexit(restoreAtExit);
    }
}

void MsdosPlatform::endKeyInput() {
    giveConsoleBack();
}

void MsdosPlatform::setRestoreSequence(std::string_view bytes) {
    gConsole.restoreSequence = std::string(bytes);
}

int MsdosPlatform::readByte() {
    if (!gConsole.pendingKeys.empty()) {
        return takePendingKey();
    }
    return stdinIsTerminal() ? readConsoleKey() : readRedirectedByte();
}

int MsdosPlatform::readByteWithin(int milliseconds) {
    if (!gConsole.pendingKeys.empty() || !stdinIsTerminal()) {
        return readByte();
    }
    for (int waited = 0; !keyWaiting(); ++waited) {
        if (waited >= milliseconds) {
            return kNoByteYet;
        }
        delay(1);
    }
    return readConsoleKey();
}

}  // namespace zavi::msdos
