/* STANDIN.EXE: a stand-in for the BBS host in the FreeDOS tests. It holds
   the host's files as a host does - open for writing with a share mode that
   keeps others out, or with record locks on them - starts the door, and lets
   go of each file after a while, while the door runs; it also watches what
   the door asks of DOS.

       STANDIN CONTROL.TXT

   CONTROL.TXT, one instruction a line:

       OPEN path share wait      open the file for reading and writing with
                                 the share mode COMPAT, DENYALL, DENYWRITE,
                                 DENYREAD or DENYNONE, and close it again
       LOCK path offset length wait
                                 open the file for reading and writing
                                 denying nothing, lock the bytes, and unlock
                                 them again
       APPEND path textfile      open the file for writing denying nothing
                                 (made when it does not exist), and once the door has opened a file of that
                                 name, add textfile's bytes at its end, as a
                                 door on another node adds its entry to a
                                 shared log
       COUNT name                count the door's opens of files of that name
                                 too (those of the files above are counted)
       REPORT file               where the report goes (STANDIN.TXT)
       RUN program arguments     the door: started once the files are held

   "wait" is the door's wait at which the host lets go: 3 lets go as the door
   begins its third wait (so a door that retries every half second has
   failed three times and said so twice); -1 holds the file until the door
   has ended.

   DOS runs one program at a time, so the host lets go from within the
   door's run: while the door waits (the BIOS wait, INT 15h function 86h, by
   which DJGPP's delay waits; DOS is idle then) this program takes its own
   process back for a moment, closes or unlocks, and gives the door its
   process again. The same hook of INT 21h counts the door's opens of the
   watched files, notes the open modes it asks for, and counts its record
   lock calls (function 5Ch). Whenever it lets go, it keeps a copy of the
   text screen, in a file named as the report with the extension Sn (the
   4000 bytes of B800:0000, then the cursor's column and row), n counting
   from 1.

   The report, one fact a line:
       exit N                    the door's exit code (also this program's)
       ran N ticks               the door's run, in the BIOS's ticks
       waits N                   the door's waits
       released N at wait W      instruction N (counting from 1) let go
       released N never          ... not before the door ended
       appended N at wait W
       error DOS error E letting go of PATH
       opens NAME N modes M...   the opens of files of that name, the open
                                 modes (hexadecimal) of the first few
       lock-calls N
   This program's own failures end it with exit code 250 and a line
   "error ..." in the report (on standard error, "STANDIN: ...", until the
   report is open). */
#include <dos.h>
#include <process.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_HOLDS 8
#define MAX_WATCHED 8
#define MAX_MODES 8
#define MAX_ARGS 16
#define APPEND_BYTES 2048
#define SETUP_FAILED 250

enum kind { K_OPEN, K_LOCK, K_APPEND };

struct hold {
    enum kind kind;
    char path[80];
    unsigned char share;
    unsigned long offset;
    unsigned long length;
    long wait; /* the door's wait at which it lets go; -1: never */
    int handle;
    int released;
    unsigned releaseError; /* DOS's error code of the unlock, write or close */
    unsigned long releasedAt; /* the door's wait */
    char text[APPEND_BYTES];
    unsigned textLength;
};

struct watched {
    char name[13];
    unsigned opens;
    unsigned char modes[MAX_MODES];
    unsigned modeCount;
};

static struct hold holds[MAX_HOLDS];
static int holdCount;
static struct watched watchedNames[MAX_WATCHED];
static int watchedCount;
static char reportPath[80] = "STANDIN.TXT";
static char *doorArgs[MAX_ARGS + 1];
static char doorLine[128];

static void(__interrupt __far *oldInt21)();
static void(__interrupt __far *oldInt15)();
static volatile int doorRunning;
static volatile int ownCall;
static volatile unsigned lockCalls;
static volatile unsigned long doorWaits;
static unsigned hostPsp;
static unsigned long startTick;
static unsigned char __far *inDos;

static unsigned char snaps[MAX_HOLDS][4002];
static int snapCount;

/* ---- DOS calls that need nothing of the stack: usable from the hooks ---- */

/* Returns 0, or DOS's error code. */
unsigned dosHandleCall(unsigned ax, unsigned bx);
#pragma aux dosHandleCall = \
    "int 21h"               \
    "jc failed"             \
    "xor ax, ax"            \
    "failed:" parm[ax][bx] value[ax] modify[bx cx dx];

unsigned dosLockCall(unsigned ax, unsigned bx, unsigned cx, unsigned dx, unsigned si, unsigned di);
#pragma aux dosLockCall = \
    "int 21h"             \
    "jc failed"           \
    "xor ax, ax"          \
    "failed:" parm[ax][bx][cx][dx][si][di] value[ax];

unsigned dosSeekEnd(unsigned bx);
#pragma aux dosSeekEnd = \
    "mov ax, 4202h"      \
    "xor cx, cx"         \
    "xor dx, dx"         \
    "int 21h"            \
    "jc failed"          \
    "xor ax, ax"         \
    "failed:" parm[bx] value[ax] modify[cx dx];

unsigned dosWrite(unsigned bx, unsigned cx, unsigned dx);
#pragma aux dosWrite = \
    "mov ah, 40h"      \
    "int 21h"          \
    "jc failed"        \
    "xor ax, ax"       \
    "failed:" parm[bx][cx][dx] value[ax];

void setPsp(unsigned bx);
#pragma aux setPsp = \
    "mov ah, 50h"    \
    "int 21h" parm[bx] modify[ax];

unsigned currentPsp(void);
#pragma aux currentPsp = \
    "mov ah, 51h"        \
    "int 21h" value[bx] modify[ax];

/* ---- Time and the screen ---- */

static unsigned long biosTicks(void) {
    return *(unsigned long __far *)MK_FP(0x40, 0x6C);
}

static unsigned long ticksSinceStart(void) {
    return biosTicks() - startTick;
}

static void keepScreen(void) {
    unsigned char __far *screen = (unsigned char __far *)MK_FP(0xB800, 0);
    unsigned char __far *cursor = (unsigned char __far *)MK_FP(0x40, 0x50);
    unsigned i;
    if (snapCount >= MAX_HOLDS) {
        return;
    }
    for (i = 0; i < 4000; ++i) {
        snaps[snapCount][i] = screen[i];
    }
    snaps[snapCount][4000] = cursor[0];
    snaps[snapCount][4001] = cursor[1];
    ++snapCount;
}

/* ---- Letting go, from within the door's run ---- */

static int due(const struct hold *h) {
    return !h->released && h->wait >= 0 && doorWaits >= (unsigned long)h->wait;
}

static void letGo(struct hold *h) {
    unsigned error = 0;
    if (h->kind == K_LOCK) {
        error = dosLockCall(0x5C01, h->handle, (unsigned)(h->offset >> 16), (unsigned)h->offset,
                            (unsigned)(h->length >> 16), (unsigned)h->length);
    }
    if (h->kind == K_APPEND) {
        error = dosSeekEnd(h->handle);
        if (error == 0) {
            error = dosWrite(h->handle, h->textLength, (unsigned)h->text);
        }
    }
    if (error == 0) {
        error = dosHandleCall(0x3E00, h->handle);
    }
    h->releaseError = error;
    h->released = 1;
    h->releasedAt = doorWaits;
    keepScreen();
}

/* Everything due, in the host's own process; DOS is idle (the door waits). */
static void letGoOfWhatIsDue(void) {
    unsigned door;
    int i, any = 0;
    for (i = 0; i < holdCount; ++i) {
        any |= due(&holds[i]);
    }
    if (!any || *inDos != 0) {
        return;
    }
    ownCall = 1;
    door = currentPsp();
    setPsp(hostPsp);
    for (i = 0; i < holdCount; ++i) {
        if (due(&holds[i])) {
            letGo(&holds[i]);
        }
    }
    setPsp(door);
    ownCall = 0;
}

/* ---- What the door asks of DOS ---- */

/* The name of a path of the control file, after its last "\\" or ":". */
static const char *fileName(const char *path) {
    const char *name = path;
    const char *p;
    for (p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == ':') {
            name = p + 1;
        }
    }
    return name;
}

static int sameName(const char __far *path, const char *name) {
    const char __far *last = path;
    const char __far *p;
    int i;
    for (p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            last = p + 1;
        }
    }
    for (i = 0; name[i] != '\0'; ++i) {
        char c = last[i];
        if (c >= 'a' && c <= 'z') {
            c = (char)(c - 'a' + 'A');
        }
        if (c != name[i]) {
            return 0;
        }
    }
    return last[i] == '\0';
}

static void noteOpen(const char __far *path, int hasMode, unsigned char mode) {
    int i;
    for (i = 0; i < watchedCount; ++i) {
        struct watched *w = &watchedNames[i];
        if (sameName(path, w->name)) {
            ++w->opens;
            if (hasMode && w->modeCount < MAX_MODES) {
                w->modes[w->modeCount++] = mode;
            }
        }
    }
    /* A door that opens the shared log is about to add its entry: the other
       node's entry comes first, at the door's next wait. */
    for (i = 0; i < holdCount; ++i) {
        if (holds[i].kind == K_APPEND && !holds[i].released && holds[i].wait < 0) {
            if (sameName(path, fileName(holds[i].path))) {
                holds[i].wait = 0;
            }
        }
    }
}

static void __interrupt __far onInt21(union INTPACK r) {
    if (doorRunning && !ownCall) {
        switch (r.h.ah) {
            case 0x3C:
            case 0x5B:
                noteOpen((const char __far *)MK_FP(r.w.ds, r.w.dx), 0, 0);
                break;
            case 0x3D:
                noteOpen((const char __far *)MK_FP(r.w.ds, r.w.dx), 1, r.h.al);
                break;
            case 0x6C:
                noteOpen((const char __far *)MK_FP(r.w.ds, r.w.si), 1, r.h.bl);
                break;
            case 0x71:
                if (r.h.al == 0x6C) {
                    noteOpen((const char __far *)MK_FP(r.w.ds, r.w.si), 1, r.h.bl);
                }
                break;
            case 0x5C:
                ++lockCalls;
                break;
        }
    }
    _chain_intr(oldInt21);
}

static void __interrupt __far onInt15(union INTPACK r) {
    if (doorRunning && r.h.ah == 0x86) {
        ++doorWaits;
        letGoOfWhatIsDue();
    }
    _chain_intr(oldInt15);
}

/* ---- Setting up, and the report ---- */

static FILE *report;

/* The report's "error ..." line, and the end. While the control file is
   read there is no report yet (it names the report): the line goes to
   standard error. */
static void failSetup(const char *format, ...) {
    FILE *out = report != NULL ? report : stderr;
    va_list arguments;
    fprintf(out, report != NULL ? "error " : "STANDIN: ");
    va_start(arguments, format);
    vfprintf(out, format, arguments);
    va_end(arguments);
    fprintf(out, "\n");
    if (report != NULL) {
        fclose(report);
    }
    exit(SETUP_FAILED);
}

static int shareBits(const char *name) {
    static const char *const names[] = {"COMPAT", "DENYALL", "DENYWRITE", "DENYREAD", "DENYNONE"};
    int i;
    for (i = 0; i < 5; ++i) {
        if (strcmp(name, names[i]) == 0) {
            return i << 4;
        }
    }
    return -1;
}

static void watch(const char *path) {
    const char *name = fileName(path);
    struct watched *w;
    if (watchedCount >= MAX_WATCHED || strlen(name) > 12) {
        return;
    }
    w = &watchedNames[watchedCount++];
    strcpy(w->name, name);
    strupr(w->name);
}

/* Opens an existing file (DOS function 3Dh), or with `create` one that may
   not exist yet (6Ch: opened if it exists, made if not), as a door opens the
   shared log. Returns the handle, or minus DOS's error code. */
static int dosOpen(const char *path, unsigned mode, int create) {
    union REGS regs;
    struct SREGS segments;
    segread(&segments);
    if (create) {
        regs.x.ax = 0x6C00;
        regs.x.bx = mode;
        regs.x.cx = 0;
        regs.x.dx = 0x11;
        regs.x.si = (unsigned)path;
    } else {
        regs.x.ax = 0x3D00 | mode;
        regs.x.dx = (unsigned)path;
    }
    intdosx(&regs, &regs, &segments);
    return regs.x.cflag ? -(int)regs.x.ax : (int)regs.x.ax;
}

static void readText(struct hold *h, const char *file) {
    FILE *text = fopen(file, "rb");
    if (text == NULL) {
        failSetup("cannot read %s", file);
    }
    h->textLength = (unsigned)fread(h->text, 1, sizeof h->text, text);
    fclose(text);
}

static void readControl(const char *file) {
    char line[160];
    FILE *control = fopen(file, "r");
    if (control == NULL) {
        failSetup("cannot open %s", file);
    }
    while (fgets(line, sizeof line, control) != NULL) {
        char *word = strtok(line, " \t\r\n");
        struct hold *h = &holds[holdCount];
        if (word == NULL) {
            continue;
        }
        if (strcmp(word, "RUN") == 0) {
            char *rest = strtok(NULL, "\r\n");
            int n = 0;
            strcpy(doorLine, rest != NULL ? rest : "");
            for (word = strtok(doorLine, " "); word != NULL && n < MAX_ARGS;
                 word = strtok(NULL, " ")) {
                doorArgs[n++] = word;
            }
            doorArgs[n] = NULL;
        } else if (strcmp(word, "REPORT") == 0) {
            strcpy(reportPath, strtok(NULL, " \t\r\n"));
        } else if (strcmp(word, "COUNT") == 0) {
            watch(strtok(NULL, " \t\r\n"));
        } else if (holdCount < MAX_HOLDS) {
            const char *path = strtok(NULL, " \t\r\n");
            strcpy(h->path, path != NULL ? path : "");
            if (strcmp(word, "OPEN") == 0) {
                const char *share = strtok(NULL, " \t\r\n");
                const char *wait = strtok(NULL, " \t\r\n");
                h->kind = K_OPEN;
                h->share = (unsigned char)shareBits(share != NULL ? share : "");
                h->wait = wait != NULL ? atol(wait) : -1;
            } else if (strcmp(word, "LOCK") == 0) {
                const char *offset = strtok(NULL, " \t\r\n");
                const char *length = strtok(NULL, " \t\r\n");
                const char *wait = strtok(NULL, " \t\r\n");
                h->kind = K_LOCK;
                h->share = 0x40;
                h->offset = offset != NULL ? strtoul(offset, NULL, 10) : 0;
                h->length = length != NULL ? strtoul(length, NULL, 10) : 0;
                h->wait = wait != NULL ? atol(wait) : -1;
            } else if (strcmp(word, "APPEND") == 0) {
                const char *text = strtok(NULL, " \t\r\n");
                h->kind = K_APPEND;
                h->share = 0x40;
                h->wait = -1;
                readText(h, text != NULL ? text : "");
            } else {
                continue;
            }
            watch(h->path);
            ++holdCount;
        }
    }
    fclose(control);
}

/* The files are opened private to this program (bit 7 of the mode): a
   handle the door inherited would keep the file open, and held as this
   program holds it, after this program has closed its own. */
#define PRIVATE_HANDLE 0x80

static void hold(struct hold *h) {
    unsigned access = (h->kind == K_APPEND ? 1 : 2) | PRIVATE_HANDLE;
    if (h->share == 0xFF || (h->share & 0x8F) != 0) {
        failSetup("no share mode for %s", h->path);
    }
    h->handle = dosOpen(h->path, access | h->share, h->kind == K_APPEND);
    if (h->handle < 0) {
        failSetup("DOS error %d opening %s", -h->handle, h->path);
    }
    if (h->kind == K_LOCK) {
        unsigned error = dosLockCall(0x5C00, h->handle, (unsigned)(h->offset >> 16),
                                     (unsigned)h->offset, (unsigned)(h->length >> 16),
                                     (unsigned)h->length);
        if (error != 0) {
            failSetup("DOS error %u locking %s", error, h->path);
        }
    }
}

static void writeSnaps(void) {
    int i;
    for (i = 0; i < snapCount; ++i) {
        char name[96];
        char *dot;
        FILE *snap;
        strcpy(name, reportPath);
        dot = strrchr(name, '.');
        if (dot == NULL || strchr(dot, '\\') != NULL) {
            dot = name + strlen(name);
        }
        sprintf(dot, ".S%d", i + 1);
        snap = fopen(name, "wb");
        if (snap != NULL) {
            fwrite(snaps[i], 1, sizeof snaps[i], snap);
            fclose(snap);
        }
    }
}

int main(int argc, char **argv) {
    union REGS regs;
    struct SREGS segments;
    int exitCode, i;
    unsigned long ran;
    if (argc != 2) {
        fprintf(stderr, "usage: STANDIN CONTROL.TXT\n");
        return SETUP_FAILED;
    }
    readControl(argv[1]);
    report = fopen(reportPath, "w");
    if (report == NULL) {
        failSetup("cannot create %s", reportPath);
    }
    if (doorArgs[0] == NULL) {
        failSetup("no RUN line in %s", argv[1]);
    }
    for (i = 0; i < holdCount; ++i) {
        hold(&holds[i]);
    }
    regs.h.ah = 0x34;
    intdosx(&regs, &regs, &segments);
    inDos = (unsigned char __far *)MK_FP(segments.es, regs.x.bx);
    hostPsp = _psp;

    oldInt21 = _dos_getvect(0x21);
    oldInt15 = _dos_getvect(0x15);
    _dos_setvect(0x21, onInt21);
    _dos_setvect(0x15, onInt15);
    startTick = biosTicks();
    doorRunning = 1;
    exitCode = spawnv(P_WAIT, doorArgs[0], (const char *const *)doorArgs);
    doorRunning = 0;
    ran = ticksSinceStart();
    _dos_setvect(0x15, oldInt15);
    _dos_setvect(0x21, oldInt21);

    if (exitCode < 0) {
        failSetup("cannot start %s", doorArgs[0]);
    }
    fprintf(report, "exit %d\n", exitCode);
    fprintf(report, "ran %lu ticks\n", ran);
    fprintf(report, "waits %lu\n", doorWaits);
    for (i = 0; i < holdCount; ++i) {
        const struct hold *h = &holds[i];
        if (!h->released) {
            fprintf(report, "released %d never\n", i + 1);
        } else {
            fprintf(report, "%s %d at wait %lu\n", h->kind == K_APPEND ? "appended" : "released",
                    i + 1, h->releasedAt);
            if (h->releaseError != 0) {
                fprintf(report, "error DOS error %u letting go of %s\n", h->releaseError, h->path);
            }
        }
    }
    for (i = 0; i < watchedCount; ++i) {
        const struct watched *w = &watchedNames[i];
        unsigned m;
        fprintf(report, "opens %s %u modes", w->name, w->opens);
        for (m = 0; m < w->modeCount; ++m) {
            fprintf(report, " %02X", w->modes[m]);
        }
        fprintf(report, "\n");
    }
    fprintf(report, "lock-calls %u\n", lockCalls);
    fclose(report);
    writeSnaps();
    return exitCode;
}
