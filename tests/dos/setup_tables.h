// ZAVICFG.EXE against the Linux zavicfg, driven by the same keys from a
// file, on either DOS machine (setup_dos_test.cpp in DOSBox,
// tests/freedos/setup_freedos_test.cpp on FreeDOS with SHARE): the same
// ZAVI.CFG, ZAVI.OLD and ZAVI.TMP (or their absence), the same bytes on
// standard output (code page 437 on DOS, UTF-8 on Linux) and the same exit
// code.
//
// Each case lies in a folder of its own (S01, S02, ...) below one root, once
// for each system, with ZAVI.EXE (for Linux, a copy of zavi under that name)
// in its ZAVI folder and its keys in KEYS.TXT. Each program runs from the
// case's folder with the PATH the case gives; a directory typed at the
// keyboard is a DOS path on drive C:, which ZAVI_DRIVE_C gives the Linux
// program. All cases run one after the other in one start of the DOS
// machine, and at the same time on Linux.
#pragma once

#include "support/dosbox.h"

namespace zavi::testing {

// Runs every case on `machine` and on Linux, and expects the same of both.
void expectWhatTheLinuxSetupWrites(const DosMachine& machine);

}  // namespace zavi::testing
