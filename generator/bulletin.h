// The two bulletins of a node: the plain SFNOD<node>.BBS and the colour
// SFNOD<node>.CLR in the display directory. Both hold the same text in the
// same lines; the colour one adds ANSI colour sequences. Every line ends with
// CR LF. This file writes the frame around the node rows: clear code, header,
// rules, column titles, page pauses, footer and closing pause code.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/config.h"
#include "generator/row_format.h"
#include "platform/platform.h"

namespace zavi {

struct RunContext;
struct ProgressScreen;

struct BulletinWriter {
    std::unique_ptr<OutputFile> plain;
    std::unique_ptr<OutputFile> colour;
    std::int16_t pageLineCount = 5;
};

// Creates both bulletins. Sets kPlainBulletinNotCreated or kColourBulletinNotCreated.
void openBulletin(RunContext& run, Platform& platform);

// Writes everything above the first node row.
void writeHeader(RunContext& run, ProgressScreen& progress);

// Before every node row: the pause code 0x10 when a page is full.
void beginRow(BulletinWriter& bulletin);
// After every node row: counts it.
void endRow(BulletinWriter& bulletin);

// Writes one element: its plain form into the plain bulletin, then its colour
// form into the colour bulletin.
void writeElement(BulletinWriter& bulletin, std::string_view plain, std::string_view colour);

// Writes everything below the last node row.
void writeFooter(RunContext& run, ProgressScreen& progress);

// ---- The lines of the frame -------------------------------------------------
// Each one line of both bulletins, plain and colour, ending with CR LF: for
// any output that shows the frame as the bulletins do.

// The header line: the byte 0x03, the board name's title centred over the
// rows (plain: blanks; colour: a cursor-forward sequence and the title colour).
RowElement headerLine(std::string_view boardName, const ColourSet& colours);
// The double rule, 79 times 0xCD, in the rules colour.
RowElement doubleRuleLine(const ColourSet& colours);
// The column titles, ending in "Sec" or "Calls" as the configuration chooses.
RowElement columnTitlesLine(const Configuration& config);
// The single rule, 79 times 0xC4, in the rules colour.
RowElement singleRuleLine(const ColourSet& colours);
// The version line under the last rule.
RowElement versionLine();

// Closes both bulletins. Sets kBulletinNotWritten (naming the file in
// run.failedBulletinPath) when either could not be written whole.
void closeBulletin(RunContext& run);

}  // namespace zavi
