#include "generator/bulletin.h"

#include <string>

#include "common/bulletin_codes.h"
#include "common/text.h"
#include "common/version.h"
#include "generator/board_name.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

constexpr int kRuleWidth = 79;
constexpr std::int16_t kFirstPageLineCount = 5;  // the header's four lines and one
constexpr std::int16_t kPageLines = 24;

// A rule of 79 characters with its line end, and its colour form in the
// rules colour.
RowElement ruleLine(char character, const ColourSet& colours) {
    const std::string rule = std::string(kRuleWidth, character) + "\r\n";
    return {rule, ansi::sgr(colours[kRulesColour]) + rule};
}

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

RowElement headerLine(std::string_view boardName, const ColourSet& colours) {
    // The header holds a name of up to 30 characters; that keeps the indent at
    // 12 or more and the colour form's cursor-forward count positive.
    const std::string name(leftPart(boardName, kBoardNameCharacterLimit));
    const int indent = (54 - static_cast<int>(name.size())) / 2;
    const std::string title =
        glyph::kTripleBar + (" Who is logged on " + name + " now? ") + glyph::kTripleBar + "\r\n";
    return {std::string(1, kHeaderCode) + std::string(indent, ' ') + title,
            std::string(1, kHeaderCode) + ansi::cursorForward(indent - 1) +
                ansi::sgr(colours[kTitleColour]) + " " + title};
}

RowElement doubleRuleLine(const ColourSet& colours) {
    return ruleLine(glyph::kDoubleHorizontal, colours);
}

RowElement singleRuleLine(const ColourSet& colours) {
    return ruleLine(glyph::kHorizontal, colours);
}

RowElement columnTitlesLine(const Configuration& config) {
    const std::string titles = columnTitlesText(config.showsSecurityLevel()) + "\r\n";
    // As in the rows, the first column's opening blank stands before the
    // colour sequence.
    const std::size_t blank = kCallerRowColumns.front().openingBlank ? 1 : 0;
    return {titles, titles.substr(0, blank) + ansi::sgr(config.colours[kColumnTitlesColour]) +
                        titles.substr(blank)};
}

RowElement versionLine() {
    // The program name in bright white, the rest in the terminal's own colours.
    const std::string mark(1, glyph::kBlackSquare);
    const std::string version = generatorVersionText();
    return {"-=" + mark + " ZAVI " + version + " " + mark + "=-\r\n",
            std::string(ansi::kReset) + "-=" + mark + " " + ansi::sgr(ansi::kBrightWhiteCode) +
                "ZAVI " + std::string(ansi::kReset) + version + " " + mark + "=-\r\n"};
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
