/*
 * Writes a node's plain and colour bulletins in step, so that both hold the same lines.
 * openBulletin creates the files and hands back the writer; writeHeader, a beginRow and endRow
 * pair around each node row, writeFooter and closeBulletin are then meant to follow in that order.
 * All output goes through writeElement, while beginRow and endRow share pageLineCount to place the
 * page pauses.
 */
#include "generator/bulletin.h"

#include <string>

#include "common/bulletin_codes.h"
#include "platform/dos_files.h"

namespace zavi {

namespace {

constexpr std::int16_t kFirstPageLineCount = 5;  // the header's four lines and one
constexpr std::int16_t kPageLines = 24;

void writeLine(BulletinWriter& bulletin, const RowElement& line) {
    writeElement(bulletin, line.plain, line.colour);
}

}  // namespace

Result<BulletinWriter> openBulletin(const BoardPaths& paths, std::string_view nodeText,
                                    Platform& platform) {
    BulletinWriter bulletin;
    const BoardFile plainFile = plainBulletin(platform, paths, nodeText);
    // The DOS form is kept for error texts; the host form opens the file.
    bulletin.plainPath = plainFile.dos;
    Opened<OutputFile> plain = createForWriting(platform, plainFile.host);
    if (!plain) {
        return Failure{kPlainBulletinNotCreated, bulletin.plainPath, plain.error()};
    }
    bulletin.plain = std::move(plain);
    const BoardFile colourFile = colourBulletin(platform, paths, nodeText);
    bulletin.colourPath = colourFile.dos;
    Opened<OutputFile> colour = createForWriting(platform, colourFile.host);
    if (!colour) {
        // Returning here destroys the local writer, whose destructor closes the plain file already
        // created.
        return Failure{kColourBulletinNotCreated, bulletin.colourPath, colour.error()};
    }
    bulletin.colour = std::move(colour);
    bulletin.pageLineCount = kFirstPageLineCount;
    return bulletin;
}

void writeElement(BulletinWriter& bulletin, std::string_view plain, std::string_view colour) {
    // Failed writes are remembered by the files and reported by their close.
    if (bulletin.plain) {
        static_cast<void>(bulletin.plain->write(plain));
    }
    if (bulletin.colour) {
        static_cast<void>(bulletin.colour->write(colour));
    }
}

void writeHeader(BulletinWriter& bulletin, std::string_view boardName, const Configuration& config,
                 Progress& progress) {
    progress.stepMessage("Checking for Clear flag.");
    if (config.clearsDisplay()) {
        writeElement(bulletin, std::string(1, kClearCode), std::string(1, kClearCode));
    }

    progress.stepMessage("Writing display header.");
    writeLine(bulletin, headerLine(boardName, config.colours));
    writeLine(bulletin, doubleRuleLine(config.colours));

    progress.stepMessage(kLastFieldStepMessage);
    writeLine(bulletin, columnTitlesLine(config));
    writeLine(bulletin, singleRuleLine(config.colours));
}

void beginRow(BulletinWriter& bulletin) {
    // Counting starts at 5, so 19 rows fill the first page and the pause comes before row 20;
    // later pages start at 0 and hold 24 rows. The test is for equality, so a row added without
    // this check could step past 24 and miss the pause.
    if (bulletin.pageLineCount == kPageLines) {
        // No line end follows the code, so it shares a line with the next row.
        writeElement(bulletin, std::string(1, kPauseCode), std::string(1, kPauseCode));
        bulletin.pageLineCount = 0;
    }
}

void endRow(BulletinWriter& bulletin) {
    ++bulletin.pageLineCount;
}

void writeFooter(BulletinWriter& bulletin, const Configuration& config, Progress& progress) {
    progress.stepMessage("Writing bottom of display.");
    writeLine(bulletin, doubleRuleLine(config.colours));
    writeLine(bulletin, versionLine());

    progress.stepMessage("Checking for Pause flag.");
    if (config.pausesAtEnd()) {
        const std::string pause = std::string(1, kPauseCode) + "\r\n";
        writeElement(bulletin, pause, pause);
    }
}

BulletinWriter::~BulletinWriter() {
    // A destructor cannot return the outcome, so a caller that needs it must call closeBulletin
    // first.
    static_cast<void>(closeBulletin(*this));
}

Status closeBulletin(BulletinWriter& bulletin) {
    // Both files are closed before either result is looked at, so a failure of the plain one
    // cannot leave the colour one open.
    const SystemStatus plainWritten = bulletin.plain ? bulletin.plain->close() : SystemStatus();
    const SystemStatus colourWritten = bulletin.colour ? bulletin.colour->close() : SystemStatus();
    // With the pointers empty, a second call, such as the destructor's, does nothing and succeeds.
    bulletin.plain.reset();
    bulletin.colour.reset();
    if (!plainWritten) {
        return Failure{kBulletinNotWritten, bulletin.plainPath, plainWritten.error()};
    }
    if (!colourWritten) {
        return Failure{kBulletinNotWritten, bulletin.colourPath, colourWritten.error()};
    }
    return Status();
}

}  // namespace zavi
