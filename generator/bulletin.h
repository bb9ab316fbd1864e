// The two bulletins of a node: the plain SFNOD<node>.BBS and the colour
// SFNOD<node>.CLR in the display directory. Both hold the same text in the
// same lines; the colour one adds ANSI colour sequences. Every line ends with
// CR LF. This file writes the frame around the node rows: clear code, the
// header's lines (board/frame_lines.h), page pauses, the footer's lines and
// the closing pause code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "board/board_paths.h"
#include "board/frame_lines.h"
#include "board/progress.h"
#include "board/run_status.h"
#include "common/config.h"
#include "platform/platform.h"

namespace zavi {

struct BulletinWriter {
    BulletinWriter() = default;
    BulletinWriter(BulletinWriter&&) = default;
    BulletinWriter& operator=(BulletinWriter&&) = default;
    // Closes what is still open as closeBulletin does, the plain one first,
    // ignoring the outcome: a run that fails leaves its bulletins so.
    ~BulletinWriter();

    std::unique_ptr<OutputFile> plain;
    std::unique_ptr<OutputFile> colour;
    std::int16_t pageLineCount = 5;
    // The paths the two were created under, which closeBulletin names when
    // one of them lost bytes.
    std::string plainPath;
    std::string colourPath;
};

// Creates SFNOD<nodeText>.BBS, then SFNOD<nodeText>.CLR, in the display
// directory. Fails with kPlainBulletinNotCreated (the colour one is not
// tried) or kColourBulletinNotCreated (the plain one stays created, empty).
Result<BulletinWriter> openBulletin(const BoardPaths& paths, std::string_view nodeText,
                                    Platform& platform);

// Writes everything above the first node row: the clear code, the header line
// with `boardName`, the rules and the column titles.
void writeHeader(BulletinWriter& bulletin, std::string_view boardName, const Configuration& config,
                 Progress& progress);

// Before every node row: the pause code 0x10 when a page is full.
void beginRow(BulletinWriter& bulletin);
// After every node row: counts it.
void endRow(BulletinWriter& bulletin);

// Writes one element: its plain form into the plain bulletin, then its colour
// form into the colour bulletin.
void writeElement(BulletinWriter& bulletin, std::string_view plain, std::string_view colour);

// Writes everything below the last node row.
void writeFooter(BulletinWriter& bulletin, const Configuration& config, Progress& progress);

// Closes both bulletins, whatever the first one reports. Fails with
// kBulletinNotWritten, naming the first that could not be written whole.
Status closeBulletin(BulletinWriter& bulletin);

}  // namespace zavi
