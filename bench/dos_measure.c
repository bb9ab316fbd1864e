/* MEASURE.EXE: times DOS programs from inside DOS, for the DOS figures of
 * the benchmark (scripts/bench-dos.sh). Timed there, the figures leave out
 * everything DOSBox does before DOS runs, and count in the emulated
 * machine's own time, whatever the host's load.
 *
 *   MEASURE RESULT RUNS PROGRAM [ARGUMENT...]
 *       Runs PROGRAM RUNS times, one after the other, and appends a line per
 *       run to the file RESULT: "run <exit code> <microseconds>". A run's
 *       time is from just before the program is started to just after it
 *       ended, its loading from disk included; the DPMI host is already
 *       there for it (this program's own), as it is when a DOS host that
 *       runs under one starts a door.
 *
 *   MEASURE /MEMORY RESULT PROGRAM [ARGUMENT...]
 *       Finds the least memory PROGRAM runs in, ending with exit code 0:
 *       with DPMI memory taken away until only so much is left, found by
 *       halving to 4 KB, then the same for DOS's conventional memory, to
 *       1 KB. Appends "memory <dpmi bytes> <conventional bytes>" to RESULT:
 *       what was left free for the smallest run that still ended well, each
 *       with the other kind of memory all there. PROGRAM runs about 20 times.
 *       Started from here, it uses this program's DPMI host: what the host
 *       itself keeps of conventional memory when a program starts it is not
 *       counted (HDPMI32.EXE -r, before and after, shows that).
 *
 * Exit code 0, or 1 when the program could not be started or RESULT not
 * written. The times come from the timer chip (uclock), at 1.19 MHz.
 */
#include <dos.h>
#include <dpmi.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMostBlocks = 4096, kDpmiStep = 4096, kParagraph = 16 };

static int run(char** program) {
    return spawnv(P_WAIT, program[0], program);
}

/* The DPMI memory taken away to leave about `left` bytes free: blocks of
 * kDpmiStep, as many as the host gives beyond `left`. Returns how many. */
static int takeDpmi(unsigned long left, __dpmi_meminfo* blocks) {
    __dpmi_free_mem_info info;
    if (__dpmi_get_free_memory_information(&info) != 0) {
        return 0;
    }
    unsigned long free = info.largest_available_free_block_in_bytes;
    int taken = 0;
    while (free > left + kDpmiStep && taken < kMostBlocks) {
        unsigned long size = free - left;
        if (size > 1024UL * 1024UL) {
            size = 1024UL * 1024UL;
        }
        size -= size % kDpmiStep;
        blocks[taken].size = size;
        if (__dpmi_allocate_memory(&blocks[taken]) != 0) {
            break;
        }
        ++taken;
        if (__dpmi_get_free_memory_information(&info) != 0) {
            break;
        }
        free = info.largest_available_free_block_in_bytes;
    }
    return taken;
}

static void giveDpmiBack(__dpmi_meminfo* blocks, int taken) {
    while (taken > 0) {
        __dpmi_free_memory(blocks[--taken].handle);
    }
}

static unsigned long dpmiFree(void) {
    __dpmi_free_mem_info info;
    if (__dpmi_get_free_memory_information(&info) != 0) {
        return 0;
    }
    return info.largest_available_free_block_in_bytes;
}

/* Conventional memory: one block that leaves about `left` bytes. */
static int takeConventional(unsigned long left, int* selector) {
    int largest = 0;
    __dpmi_allocate_dos_memory(0xFFFF, &largest);
    unsigned long free = (unsigned long)largest * kParagraph;
    if (free <= left + kParagraph) {
        return 0;
    }
    int paragraphs = (int)((free - left) / kParagraph);
    return __dpmi_allocate_dos_memory(paragraphs, selector) != -1;
}

static unsigned long conventionalFree(void) {
    int largest = 0;
    __dpmi_allocate_dos_memory(0xFFFF, &largest);
    return (unsigned long)largest * kParagraph;
}

static int runsWithDpmi(unsigned long left, char** program) {
    static __dpmi_meminfo blocks[kMostBlocks];
    int taken = takeDpmi(left, blocks);
    int code = run(program);
    giveDpmiBack(blocks, taken);
    return code == 0;
}

static int runsWithConventional(unsigned long left, char** program) {
    int selector = 0;
    int taken = takeConventional(left, &selector);
    int code = run(program);
    if (taken) {
        __dpmi_free_dos_memory(selector);
    }
    return code == 0;
}

/* The least of [low, high] (in steps of `step`) that `runs` accepts, high
 * being accepted. */
static unsigned long least(unsigned long low, unsigned long high, unsigned long step,
                           int (*runs)(unsigned long, char**), char** program) {
    while (high - low > step) {
        unsigned long middle = low + (high - low) / 2;
        middle -= middle % step;
        if (middle <= low) {
            break;
        }
        if (runs(middle, program)) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return high;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "/MEMORY") == 0) {
        char** program = argv + 3;
        unsigned long dpmi = dpmiFree();
        unsigned long conventional = conventionalFree();
        if (run(program) != 0) {
            return 1;
        }
        unsigned long leastDpmi = least(0, dpmi, kDpmiStep, runsWithDpmi, program);
        unsigned long leastConventional =
            least(0, conventional, 1024, runsWithConventional, program);
        FILE* result = fopen(argv[2], "a");
        if (result == NULL) {
            return 1;
        }
        fprintf(result, "memory %lu %lu\n", leastDpmi, leastConventional);
        return fclose(result) == 0 ? 0 : 1;
    }
    if (argc < 4) {
        fputs(
            "usage: MEASURE RESULT RUNS PROGRAM [ARGUMENT...]\r\n"
            "       MEASURE /MEMORY RESULT PROGRAM [ARGUMENT...]\r\n",
            stderr);
        return 1;
    }
    int runs = atoi(argv[2]);
    char** program = argv + 3;
    FILE* result = fopen(argv[1], "a");
    if (result == NULL) {
        return 1;
    }
    uclock();
    for (int i = 0; i < runs; ++i) {
        uclock_t start = uclock();
        int code = run(program);
        uclock_t end = uclock();
        if (code < 0) {
            fclose(result);
            return 1;
        }
        fprintf(result, "run %d %lld\n", code,
                (long long)((end - start) * 1000000 / UCLOCKS_PER_SEC));
    }
    return fclose(result) == 0 ? 0 : 1;
}
