#include "generator/bulletin.h"

#include <string>

#include "common/bulletin_codes.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

constexpr std::int16_t kFirstPageLineCount = 5;  // the header's four lines and one
constexpr std::int16_t kPageLines = 24;

void writeLine(BulletinWriter& bulletin, const RowElement& line) {
    writeElement(bulletin, line.plain, line.colour);
}

}  // namespace

Result<BulletinWriter> openBulletin(std::string_view displayDirectory, std::string_view nodeText,
                                    Platform& platform) {
    const std::string name = "SFNOD" + std::string(nodeText);
    BulletinWriter bulletin;
    bulletin.plainPath = dosFilePath(displayDirectory, name + ".BBS");
    const std::string plainHost = hostPath(platform, bulletin.plainPath);
    Opened<OutputFile> plain = createForWriting(platform, plainHost);
    if (!plain) {
        return Failure{kPlainBulletinNotCreated, bulletin.plainPath, plain.error()};
    }
    bulletin.plain = std::move(plain);
    bulletin.colourPath = dosFilePath(displayDirectory, name + ".CLR");
    const std::string colourHost = hostPath(platform, bulletin.colourPath);
    Opened<OutputFile> colour = createForWriting(platform, colourHost);
    if (!colour) {
        return Failure{kColourBulletinNotCreated, bulletin.colourPath, colour.error()};
    }
    bulletin.colour = std::move(colour);
    bulletin.pageLineCount = kFirstPageLineCount;
    return bulletin;
}

void writeElement(BulletinWriter& bulletin, std::string_view plain, std::string_view colour) {
    // Failed writes are remembered by the files and reported by their close.
    if (bulletin.plain) {
        bulletin.plain->write(plain);
    }
    if (bulletin.colour) {
        bulletin.colour->write(colour);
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
    if (bulletin.pageLineCount == kPageLines) {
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
    static_cast<void>(closeBulletin(*this));
}

Status closeBulletin(BulletinWriter& bulletin) {
    const SystemStatus plainWritten = bulletin.plain ? bulletin.plain->close() : SystemStatus();
    const SystemStatus colourWritten = bulletin.colour ? bulletin.colour->close() : SystemStatus();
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
