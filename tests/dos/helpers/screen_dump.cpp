// SCREEN.EXE FILE: writes what the DOS text screen shows into FILE, for the
// tests to compare after a program ran. The file holds the 80x25 cells of
// the colour text buffer at B800:0000 as DOS keeps them (per cell its
// character, then its attribute; row by row from the top left), 4000 bytes,
// then the cursor's column and row (0-based) from the BIOS data area, 2
// bytes. Exit code 0, or 1 when the file could not be written whole.
#include <go32.h>
#include <sys/movedata.h>

#include <cstdio>

namespace {

constexpr unsigned long kTextBuffer = 0xB8000;   // B800:0000
constexpr unsigned long kCursorOfPage0 = 0x450;  // 0040:0050, column then row
constexpr std::size_t kCellBytes = 80 * 25 * 2;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: SCREEN FILE\r\n", stderr);
        return 1;
    }
    unsigned char screen[kCellBytes + 2];
    dosmemget(kTextBuffer, kCellBytes, screen);
    dosmemget(kCursorOfPage0, 2, screen + kCellBytes);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        return 1;
    }
    const bool whole = std::fwrite(screen, 1, sizeof screen, file) == sizeof screen;
    return std::fclose(file) == 0 && whole ? 0 : 1;
}
