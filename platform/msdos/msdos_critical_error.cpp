// The DOS programs' critical-error handler. DOS calls INT 24h when a disk
// fails a read or a write, is write-protected, a drive has no disk, or SHARE
// refuses an access for a lock or a share mode another program holds; the
// handler it inherits from COMMAND.COM asks "Abort, Retry, Fail?" at the
// console, and a door's caller hangs while nobody answers, or the program is
// ended on the spot and what it was writing is lost. This one answers "fail"
// at once: the DOS call returns an error, and the program handles it as it
// handles any failed call, each file in its own error state.
//
// What DOS met is noted too: the code DOS hands the handler, which the error
// a failed call returns does not always keep (FreeDOS answers a create on a
// write-protected disk with "file not found", a read it could not make with
// "access denied" or with none). The platform's reasons are taken from it.
//
// The handler is DOS's to call in real mode, so it is a real-mode routine in
// DOS memory, set as the real-mode INT 24h vector. DOS keeps the vector it
// found at the program's start in the program's PSP and puts it back when
// the program ends; the DPMI host frees the memory then.
#include <dpmi.h>
#include <go32.h>
#include <sys/farptr.h>
#include <sys/movedata.h>

#include "platform/msdos/msdos_platform.h"

namespace zavi::msdos {

namespace {

constexpr int kCriticalErrorInterrupt = 0x24;
// Where the routine keeps DI (its low byte the error's code) and a byte set
// when it has been called.
constexpr unsigned kCodeAt = 0x10;
constexpr unsigned kCalledAt = 0x12;
constexpr unsigned char kRoutine[] = {
    0x2E, 0x89, 0x3E, kCodeAt,   0x00,        // mov [cs:10h], di
    0x2E, 0xC6, 0x06, kCalledAt, 0x00, 0x01,  // mov byte [cs:12h], 1
    0xB0, 0x03,                               // mov al, 3: fail the call
    0xCF,                                     // iret
};
static_assert(sizeof kRoutine <= kCodeAt);
constexpr int kParagraphs = 2;
constexpr int kParagraphBytes = 16;
// A critical error's code plus this is DOS's extended error for it.
constexpr int kFirstCriticalError = 0x13;

// The routine's linear address in DOS memory; 0 without one.
unsigned long routineAddress = 0;

}  // namespace

void answerCriticalErrorsWithFail() {
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(kParagraphs, &selector);
    if (segment < 0) {
        // No 32 bytes of DOS memory left: DOS's own handler stays. Every
        // call still works; only a disk or lock fault would ask the console.
        return;
    }
    routineAddress = static_cast<unsigned long>(segment) * kParagraphBytes;
    unsigned char image[kParagraphs * kParagraphBytes] = {};
    for (unsigned i = 0; i < sizeof kRoutine; ++i) {
        image[i] = kRoutine[i];
    }
    dosmemput(image, sizeof image, routineAddress);
    __dpmi_raddr handler{};
    handler.segment = static_cast<unsigned short>(segment);
    handler.offset16 = 0;
    __dpmi_set_real_mode_interrupt_vector(kCriticalErrorInterrupt, &handler);
}

std::optional<int> takeCriticalError() {
    if (routineAddress == 0 || _farpeekb(_dos_ds, routineAddress + kCalledAt) == 0) {
        return std::nullopt;
    }
    _farpokeb(_dos_ds, routineAddress + kCalledAt, 0);
    return kFirstCriticalError + (_farpeekw(_dos_ds, routineAddress + kCodeAt) & 0xFF);
}

}  // namespace zavi::msdos
