// The last stage of the setup program: every node's no-caller text and
// private security level, then ZAVI.TMP, the backup ZAVI.OLD and the new
// ZAVI.CFG.
//
// The new ZAVI.CFG is copied from ZAVI.TMP into a fresh ZAVI.NEW beside it,
// which takes over the mode, owner and group of the file it replaces, and is
// renamed over ZAVI.CFG in one step, so that a copy of the generator starting
// on another node meanwhile reads the previous file or the new one, whole.
// Whatever ZAVI.CFG there was is kept as ZAVI.OLD first. Every copy is
// checked whole: a read error is a failure, never the end of the source.
// ZAVI.OLD and ZAVI.NEW are on disk, and so is the directory's entry of
// ZAVI.OLD, before the rename; the directory again after it. A crash at any
// point therefore leaves the previous configuration in ZAVI.CFG or ZAVI.OLD
// and ZAVI.CFG whole. Every failure before the rename leaves ZAVI.CFG as it
// was, and the closing notice is shown only once all of it is done.
#pragma once

#include <string_view>

#include "common/line_reader.h"
#include "common/status.h"
#include "platform/platform.h"
#include "setup/console.h"
#include "setup/setup_run.h"
#include "setup/temporary_file.h"

namespace zavi {

// Asks or confirms the pair of every node from 1 to the node count and writes
// each pair to `temporary`. With a loaded file the pairs come from it; a pair
// the file lacks reads as two empty texts, shown for confirmation like the
// rest. Fails with kFileNotRead when a read of the loaded file fails.
Status askNodeTexts(SetupConsole& console, SetupRun& run, OutputFile& temporary);

// Copies `source` (read by kCopyPieces) to `target` line by line, in pieces
// of at most 255 characters, each written with CR LF, while a spinner turns
// after "Closing file(s). . . ". `frame` is the spinner's next frame and moves
// on. False when a read of the source failed: the copy is not whole.
bool copyWithSpinner(SetupConsole& console, LineReader& source, OutputFile& target, int& frame);

// The write-back after the colour editor: the fixed lines and the node pairs
// into ZAVI.TMP, the backup of the ZAVI.CFG there is, the new ZAVI.CFG, the
// removal of ZAVI.TMP and the closing notice. Fails (setup_failure.h) when a
// file cannot be opened, read, created, written, synced or renamed; the
// failure is not told yet, and ZAVI.TMP is left to the caller.
Status writeBack(SetupConsole& console, SetupRun& run, TemporaryFile& temporary);

}  // namespace zavi
