// The DOS programs' critical-error handler. DOS calls INT 24h when a disk
// fails a read or a write, is write-protected or full, a drive has no disk,
// or SHARE refuses an access for a lock or a share mode another program
// holds; the handler it inherits from COMMAND.COM asks "Abort, Retry, Fail?"
// at the console, and a door's caller hangs while nobody answers, or the
// program is ended on the spot and what it was writing is lost. This one
// answers "fail" at once: the DOS call returns its error (a lock violation,
// a read fault, a write-protected disk), and the program handles it as it
// handles any failed call, each file in its own error state.
//
// The handler is DOS's to call in real mode, so it is a real-mode routine in
// DOS memory, "mov al, 3 / iret", set as the real-mode INT 24h vector. DOS
// keeps the vector it found at the program's start in the program's PSP and
// puts it back when the program ends; the DPMI host frees the memory then.
#include <dpmi.h>
#include <sys/movedata.h>

#include "platform/msdos/msdos_platform.h"

namespace zavi::msdos {

namespace {

constexpr int kCriticalErrorInterrupt = 0x24;
constexpr unsigned char kAnswerFail[] = {
    0xB0, 0x03,  // mov al, 3: fail the call that met the error
    0xCF,        // iret
};
constexpr int kParagraphBytes = 16;
static_assert(sizeof kAnswerFail <= kParagraphBytes);

}  // namespace

void answerCriticalErrorsWithFail() {
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(1, &selector);
    if (segment < 0) {
        // No 16 bytes of DOS memory left: DOS's own handler stays. Every
        // call still works; only a disk or lock fault would ask the console.
        return;
    }
    dosmemput(kAnswerFail, sizeof kAnswerFail,
              static_cast<unsigned long>(segment) * kParagraphBytes);
    __dpmi_raddr handler{};
    handler.segment = static_cast<unsigned short>(segment);
    handler.offset16 = 0;
    __dpmi_set_real_mode_interrupt_vector(kCriticalErrorInterrupt, &handler);
}

}  // namespace zavi::msdos
