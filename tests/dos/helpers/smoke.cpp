// SMOKE.EXE CODE TEXT: the smallest program the DOS test runner starts. It
// clears the screen and shows TEXT at column 5 of row 3 in yellow on blue
// through conio, writes
// the path DOS gave it for itself into SMOKE.TXT in the current directory,
// and ends with exit code CODE (0 to 255).
#include <conio.h>
#include <crt0.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 254;
    }
    // conio sets itself up from a constructor in a section of its own, which
    // the link's section garbage collection drops: it is called here.
    gppconio_init();
    clrscr();
    gotoxy(5, 3);
    textattr(0x1E);
    cputs(argv[2]);
    normvideo();
    std::FILE* file = std::fopen("SMOKE.TXT", "wb");
    if (file == nullptr) {
        return 253;
    }
    std::fputs(__dos_argv0, file);
    if (std::fclose(file) != 0) {
        return 253;
    }
    return std::atoi(argv[1]);
}
