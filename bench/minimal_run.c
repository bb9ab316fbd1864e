/* minimal_run: the floor a run of zavi is measured against.
 *
 * It does what a good run must do on the benchmark's boards and nothing
 * else, with plain system calls: find ZAVI.CFG beside itself and read it,
 * read SFDOORS.DAT, write the own node's speed file, open the status file
 * (asking whether it is write-locked) and the user file, create both
 * bulletins and write the same bytes into them as zavi, reading for every
 * node its status record and its pair of ZAVI.CFG lines, and for a caller
 * its user record and its speed file; then the closing beep (a 15 ms wait,
 * as on a console without a speaker), and exit 0. The configuration and
 * status files are read in blocks of 4096 bytes and the bulletins written in
 * pieces of 64 KiB, as zavi does. There is no progress screen: it is run
 * with standard output not a terminal. Any failure ends it with exit 1.
 *
 *   minimal_run              (from the host directory, like zavi)
 *
 * Built for DOS with the DOS edition (MINIMAL.EXE), it takes DOS paths as
 * they stand and its own path from DOS, reads with DOS's own calls, asks DOS
 * whether the status file is locked, and beeps on the speaker, as ZAVI.EXE
 * does there.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#ifdef __DJGPP__
#include <crt0.h>
#include <dos.h>
#include <io.h>
#include <pc.h>
#define O_CLOEXEC O_BINARY
#define SEPARATORS "\\/"
#else
#define SEPARATORS "/"
#endif

enum { kBlock = 4096, kWriteBuffer = 65536, kLine = 49, kPath = 4096 };

struct Reader {
    int fd;
    char block[kBlock];
    size_t held, at;
    int ended;
};

static void fail(const char* what) {
    perror(what);
    exit(1);
}

/* An existing file opened for reading, and closed. On DOS, with DOS's own
 * open, read and close (functions 3Dh, 3Fh, 3Eh) and nothing else: libc's
 * open looks the name up three more times on the way. */
static int openForReading(const char* path) {
#ifdef __DJGPP__
    return _open(path, O_RDONLY | SH_DENYNO);
#else
    return open(path, O_RDONLY | O_CLOEXEC);
#endif
}

static ssize_t readFile(int fd, void* buffer, size_t size) {
#ifdef __DJGPP__
    return _read(fd, buffer, size);
#else
    return read(fd, buffer, size);
#endif
}

static void closeRead(int fd) {
#ifdef __DJGPP__
    _close(fd);
#else
    close(fd);
#endif
}

static int nextByte(struct Reader* reader) {
    if (reader->at == reader->held) {
        if (reader->ended) {
            return -1;
        }
        ssize_t got = readFile(reader->fd, reader->block, sizeof reader->block);
        if (got < 0) {
            fail("read");
        }
        reader->held = (size_t)got;
        reader->at = 0;
        if (got == 0) {
            reader->ended = 1;
            return -1;
        }
    }
    return (unsigned char)reader->block[reader->at++];
}

/* One line of ZAVI.CFG: CR dropped with the byte after it taken in its
 * place, at most 49 characters kept, an empty or missing line a blank. */
static void configLine(struct Reader* reader, char* line) {
    size_t length = 0;
    for (;;) {
        int byte = nextByte(reader);
        if (byte == '\r') {
            byte = nextByte(reader);
        }
        if (byte < 0 || byte == '\n' || byte == 0x1A) {
            break;
        }
        if (length < kLine) {
            line[length++] = (char)byte;
        }
    }
    if (length == 0) {
        line[length++] = ' ';
    }
    line[length] = '\0';
}

/* One line of the drop file: every CR dropped, at most 254 characters. */
static void dropLine(struct Reader* reader, char* line) {
    size_t length = 0;
    int byte;
    while ((byte = nextByte(reader)) >= 0 && byte != '\n' && byte != 0x1A) {
        if (byte != '\r' && length < 254) {
            line[length++] = (char)byte;
        }
    }
    line[length] = '\0';
}

static int16_t number(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    int negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + (uint32_t)(*text++ - '0');
    }
    return (int16_t)(uint16_t)((negative ? 0u - value : value) & 0xFFFFu);
}

/* A DOS path of the configuration as the system takes it. */
static void hostPath(const char* directory, const char* name, char* path) {
    snprintf(path, kPath, "%s\\%s", directory, name);
#ifndef __DJGPP__
    for (char* c = path; *c; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
    }
#endif
}

/* The program's own path. */
static void ownPath(char* path) {
#ifdef __DJGPP__
    snprintf(path, kPath - 16, "%s", __dos_argv0);
#else
    ssize_t length = readlink("/proc/self/exe", path, kPath - 16);
    if (length <= 0) {
        fail("readlink");
    }
    path[length] = '\0';
#endif
}

/* True when another program holds a lock on the file. */
static int writeLocked(int fd) {
#ifdef __DJGPP__
    int error = _dos_lock(fd, 0, 0x7FFFFFFF);
    if (error == 0) {
        _dos_unlock(fd, 0, 0x7FFFFFFF);
    }
    return error == 33; /* a lock violation; 1, "invalid function", is no locking at all */
#else
    struct flock lock = {.l_type = F_RDLCK, .l_whence = SEEK_SET};
    return fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
#endif
}

static ssize_t readAt(int fd, void* buffer, size_t size, off_t offset) {
#ifdef __DJGPP__
    if (lseek(fd, offset, SEEK_SET) < 0) {
        return -1;
    }
    return _read(fd, buffer, size);
#else
    return pread(fd, buffer, size, offset);
#endif
}

/* The closing beep: 15 ms, on the speaker where there is one. */
static void beep(void) {
#ifdef __DJGPP__
    sound(4000);
    delay(15);
    nosound();
#else
    struct timespec wait = {0, 15 * 1000 * 1000};
    while (nanosleep(&wait, &wait) != 0) {
    }
#endif
}

struct Output {
    int fd;
    char* bytes;
    size_t used;
};

static void flushOutput(struct Output* out) {
    size_t done = 0;
    while (done < out->used) {
        ssize_t put = write(out->fd, out->bytes + done, out->used - done);
        if (put <= 0) {
            fail("write");
        }
        done += (size_t)put;
    }
    out->used = 0;
}

static void put(struct Output* out, const char* text, size_t length) {
    memcpy(out->bytes + out->used, text, length);
    out->used += length;
    if (out->used >= kWriteBuffer) {
        flushOutput(out);
    }
}

static void putf(struct Output* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#include <stdarg.h>
static void putf(struct Output* out, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    put(out, text, (size_t)length);
}

static void rule(struct Output* plain, struct Output* colour, const char* code, char character) {
    char line[82];
    memset(line, character, 79);
    memcpy(line + 79, "\r\n", 3);
    put(plain, line, 81);
    putf(colour, "\033[%sm", code);
    put(colour, line, 81);
}

/* The Is column's text of an activity code, 19 characters; NULL for a code
 * of no entry. */
static const char* activity(unsigned char code) {
    static const char* const kTexts[] = {
        "LLogging On         ", "DIn a Door          ", "FViewing a File List",
        "TTransferring a File", "RUsing Message Base ", "NIn Node Chat  (Acc)",
        "CChatting with Sysop", "UUnavailable        ", "QIn a Questionnaire ",
        "WIn Node Chat  (Req)"};
    if (code == 0) {
        return "Available for Chat ";
    }
    char upper = code >= 'a' && code <= 'z' ? (char)(code - 32) : (char)code;
    for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i) {
        if (kTexts[i][0] == upper) {
            return kTexts[i] + 1;
        }
    }
    return NULL;
}

int main(void) {
    char path[kPath];
    ssize_t length;
    ownPath(path);
    char* nameStart = path;
    for (char* c = path; *c; ++c) {
        if (strchr(SEPARATORS, *c)) {
            nameStart = c + 1;
        }
    }
    strcpy(nameStart, "ZAVI.CFG");
    if (isatty(STDOUT_FILENO)) {
        fprintf(stderr, "minimal_run: run it with standard output not a terminal\n");
        return 1;
    }

    static struct Reader config;
    if ((config.fd = openForReading(path)) < 0) {
        fail(path);
    }
    char lines[13][kLine + 1];
    for (int i = 0; i < 13; ++i) {
        configLine(&config, lines[i]);
    }
    const char* work = lines[0];
    const char* display = lines[1];
    lines[2][3] = '\0';
    int nodeCount = number(lines[2]);
    const char* flags = lines[3];
    int clear = flags[0] == 'Y', pause = flags[0] && flags[1] == 'Y';
    int security = flags[0] && flags[1] && flags[2] == 'S';
    for (int i = 4; i < 13; ++i) {
        lines[i][4] = '\0';
    }
    char (*colours)[kLine + 1] = lines + 4;

    static struct Reader drop;
    if ((drop.fd = openForReading("SFDOORS.DAT")) < 0) {
        fail("SFDOORS.DAT");
    }
    char line[256], speed[8] = "", node[5] = "";
    char suffix = ' ';
    int16_t callerLevel = 0;
    for (int number_ = 1; number_ <= 24; ++number_) {
        dropLine(&drop, line);
        if (number_ == 5) {
            snprintf(speed, sizeof speed, "%.7s", line);
        } else if (number_ == 11) {
            line[5] = '\0';
            callerLevel = number(line);
        } else if (number_ == 21) {
            suffix = strcmp(line, "TRUE") == 0 ? 'E' : ' ';
        } else if (number_ == 24) {
            snprintf(node, sizeof node, "%.4s", line);
        }
    }
    closeRead(drop.fd);

    char name[32];
    snprintf(name, sizeof name, "ZAVI%s.DAT", node);
    hostPath(work, name, path);
    int speedFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (speedFile < 0) {
        fail(path);
    }
    length = snprintf(line, sizeof line, "%s%c\r\n", strcmp(speed, "0") == 0 ? "Local" : speed,
                      suffix);
    if (write(speedFile, line, (size_t)length) != length || close(speedFile) != 0) {
        fail(path);
    }

    static struct Reader status;
    hostPath(work, "SFWHOSON.DAT", path);
    if ((status.fd = openForReading(path)) < 0) {
        fail(path);
    }
    if (writeLocked(status.fd)) {
        fail("SFWHOSON.DAT is locked");
    }
    hostPath(work, "SFUSERS.DAT", path);
    int users = openForReading(path);
    if (users < 0) {
        fail(path);
    }

    struct Output plain = {0, malloc(kWriteBuffer + 512), 0};
    struct Output colour = {0, malloc(kWriteBuffer + 512), 0};
    if (plain.bytes == NULL || colour.bytes == NULL) {
        fail("malloc");
    }
    snprintf(name, sizeof name, "SFNOD%s.BBS", node);
    hostPath(display, name, path);
    if ((plain.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
        fail(path);
    }
    snprintf(name, sizeof name, "SFNOD%s.CLR", node);
    hostPath(display, name, path);
    if ((colour.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
        fail(path);
    }

    if (clear) {
        put(&plain, "\f", 1);
        put(&colour, "\f", 1);
    }
    const char* board = BOARD_NAME;
    int indent = (54 - (int)strlen(board)) / 2;
    putf(&plain, "\x03%*s\xF0 Who is logged on %s now? \xF0\r\n", indent, "", board);
    putf(&colour, "\x03\033[%dC\033[%sm \xF0 Who is logged on %s now? \xF0\r\n", indent - 1,
         colours[0], board);
    rule(&plain, &colour, colours[1], '\xCD');
    const char* titles =
        security
            ? "Caller                From                 Is                 Node  Bps   Sec\r\n"
            : "Caller                From                 Is                 Node  Bps Calls\r\n";
    putf(&plain, " %s", titles);
    putf(&colour, " \033[%sm%s", colours[2], titles);
    rule(&plain, &colour, colours[1], '\xC4');

    int pageLines = 5;
    for (int n = 1;; ++n) {
        if (pageLines == 24) {
            put(&plain, "\x10", 1);
            put(&colour, "\x10", 1);
            pageLines = 0;
        }
        unsigned char record[6] = {0};
        for (int i = 0; i < 6; ++i) {
            int byte = nextByte(&status);
            record[i] = (unsigned char)(byte < 0 ? 0xFF : byte);
        }
        int16_t userIndex = (int16_t)(uint16_t)(record[0] | record[1] << 8);
        char text[kLine + 1], level[kLine + 1];
        configLine(&config, text);
        configLine(&config, level);
        text[40] = '\0';
        level[5] = '\0';
        if (userIndex >= 0) {
            unsigned char user[134] = {0};
            if (readAt(users, user, sizeof user, (off_t)userIndex * 315) < 0) {
                fail("SFUSERS.DAT");
            }
            int nameLength = user[0] < 21 ? user[0] : 21;
            int cityLength = user[31] < 20 ? user[31] : 20;
            int16_t value = (int16_t)(uint16_t)(security ? user[114] | user[115] << 8
                                                         : user[132] | user[133] << 8);
            char nodeSpeed[8] = "";
            snprintf(name, sizeof name, "ZAVI%d.DAT", n);
            hostPath(work, name, path);
            int file = openForReading(path);
            if (file >= 0) {
                char bytes[kBlock];
                ssize_t got = readFile(file, bytes, sizeof bytes);
                size_t kept = 0;
                for (ssize_t i = 0; i < got && bytes[i] != '\n' && kept < 7; ++i) {
                    if (bytes[i] != '\r') {
                        nodeSpeed[kept++] = bytes[i];
                    }
                }
                nodeSpeed[kept] = '\0';
                closeRead(file);
            }
            char last[8];
            if (!security && value == 0) {
                strcpy(last, "New!");
            } else {
                snprintf(last, sizeof last, "%4d", value);
            }
            const char* is = activity(record[2]);
            putf(&plain, " %-21.*s %-20.*s %s%3d %6s %s\r\n", nameLength, user + 1, cityLength,
                 user + 32, is ? is : "Error - tell Sysop!", n, nodeSpeed, last);
            putf(&colour, " \033[%sm%-21.*s \033[%sm%-20.*s", colours[3], nameLength, user + 1,
                 colours[4], cityLength, user + 32);
            if (is) {
                putf(&colour, " \033[%sm%s", colours[5], is);
            } else {
                putf(&colour, " \033[1;31;5mError - tell Sysop!\033[0m");
            }
            putf(&colour, "\033[%sm%3d \033[%sm%6s \033[%sm%s\r\n", colours[6], n, colours[7],
                 nodeSpeed, colours[8], last);
        } else {
            const char* shown = callerLevel < number(level) ? "You do not have access to this node."
                                                            : text;
            putf(&plain, " No caller this node   %-40s%3d\r\n", shown, n);
            putf(&colour, " \033[0mNo caller this node   %-40s\033[%sm%3d\r\n", shown, colours[6],
                 n);
        }
        ++pageLines;
        if (n + 1 > nodeCount) {
            break;
        }
    }

    rule(&plain, &colour, colours[1], '\xCD');
    put(&plain, "-=\xFE ZAVI v1.01e \xFE=-\r\n", 21);
    putf(&colour, "\033[0m-=\xFE \033[1;37mZAVI \033[0mv1.01e \xFE=-\r\n");
    if (pause) {
        put(&plain, "\x10\r\n", 3);
        put(&colour, "\x10\r\n", 3);
    }
    flushOutput(&plain);
    flushOutput(&colour);
    if (close(plain.fd) != 0 || close(colour.fd) != 0) {
        fail("close");
    }

    beep();
    closeRead(users);
    closeRead(status.fd);
    closeRead(config.fd);
    return 0;
}
