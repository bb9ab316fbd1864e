/* A sampling profiler for the DOS programs, linked into a profiling build
 * by scripts/profile-dos.sh (DJGPP's own -pg cannot be used: its mcount does
 * not keep the registers that GCC 12 expects it to keep, and its timer
 * signal never arrives under HDPMI32 in DOSBox).
 *
 * From before main until the exit, the timer chip interrupts at 1000 Hz
 * instead of 18.2, and every interrupt counts the program's instruction
 * pointer in a histogram of 16-byte bins over its code; each interrupt goes
 * on to the handler that was there before (the BIOS clock runs fast while
 * the program runs: a profile's times are not the clock's). At the exit the
 * histogram goes to C:\SAMPLES.TXT: a line "low <address> shift <bits>
 * total <samples> outside <samples>", then "<bin address> <samples>" for
 * every bin that has any. Samples outside the program's code (in DOS, the
 * BIOS or the DPMI host) count as "outside".
 *
 * HDPMI32 calls a protected-mode interrupt handler with its own return
 * frame (EIP, CS, EFLAGS) on top and the interrupted program's EIP and CS
 * after it: the handler reads those. Another DPMI host may lay the frame out
 * otherwise; then every sample counts as outside.
 */
#include <dpmi.h>
#include <go32.h>
#include <pc.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/nearptr.h>

extern char start __asm__("start");

enum { kBins = 65536, kPitHz = 1193182, kSampleHz = 1000 };

unsigned long sampler_histogram[kBins];
unsigned long sampler_low;
unsigned long sampler_outside;
unsigned long sampler_total;
unsigned short sampler_ds;
__dpmi_paddr sampler_chained;

void sampler_handler(void);
/* After the three pushes, 12(%esp) is HDPMI's frame and 24(%esp), 28(%esp)
 * the program's EIP and CS. */
__asm__(
    ".text\n"
    ".globl _sampler_handler\n"
    "_sampler_handler:\n"
    "  pushl %ds\n"
    "  pushl %eax\n"
    "  pushl %ecx\n"
    "  movw %cs:_sampler_ds, %ds\n"
    "  incl _sampler_total\n"
    "  movl 24(%esp), %eax\n"
    "  movw %cs, %cx\n"
    "  cmpw 28(%esp), %cx\n"
    "  jne 1f\n"
    "  subl _sampler_low, %eax\n"
    "  jb 1f\n"
    "  shrl $4, %eax\n"
    "  cmpl $65536, %eax\n"
    "  jae 1f\n"
    "  incl _sampler_histogram(,%eax,4)\n"
    "  jmp 2f\n"
    "1:\n"
    "  incl _sampler_outside\n"
    "2:\n"
    "  popl %ecx\n"
    "  popl %eax\n"
    "  popl %ds\n"
    "  ljmp *%cs:_sampler_chained\n");

static void setTimerDivisor(unsigned divisor) {
    outportb(0x43, 0x36); /* channel 0, both bytes, rate generator */
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, (divisor >> 8) & 0xFF);
}

static void samplerWrite(void) {
    __dpmi_set_protected_mode_interrupt_vector(8, &sampler_chained);
    setTimerDivisor(0); /* 65536: the BIOS's 18.2 Hz */
    FILE* file = fopen("C:\\SAMPLES.TXT", "w");
    if (file == NULL) {
        return;
    }
    fprintf(file, "low %lx shift 4 total %lu outside %lu\n", sampler_low, sampler_total,
            sampler_outside);
    for (unsigned long bin = 0; bin < kBins; ++bin) {
        if (sampler_histogram[bin] != 0) {
            fprintf(file, "%lx %lu\n", sampler_low + (bin << 4), sampler_histogram[bin]);
        }
    }
    fclose(file);
}

__attribute__((constructor)) static void samplerStart(void) {
    sampler_low = (unsigned long)&start;
    sampler_ds = (unsigned short)_my_ds();
    __dpmi_meminfo histogram = {.size = sizeof sampler_histogram,
                                .address = __djgpp_base_address + (unsigned long)sampler_histogram};
    __dpmi_lock_linear_region(&histogram);
    __dpmi_get_protected_mode_interrupt_vector(8, &sampler_chained);
    __dpmi_paddr handler = {(unsigned long)sampler_handler, (unsigned short)_my_cs()};
    __dpmi_set_protected_mode_interrupt_vector(8, &handler);
    setTimerDivisor(kPitHz / kSampleHz);
    atexit(samplerWrite);
}
