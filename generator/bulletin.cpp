#include "generator/bulletin.h"

#include <string>

#include "common/text.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"
#include "generator/version.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

constexpr std::size_t kBoardNameLimit = 30;
constexpr int kRuleWidth = 79;
constexpr std::int16_t kFirstPageLineCount = 5;  // the header's four lines and one
constexpr std::int16_t kPageLines = 24;

constexpr char kClearCode = '\x0C';
constexpr char kHeaderCode = '\x03';
constexpr char kPauseCode = '\x10';
constexpr char kDoubleRuleCharacter = '\xCD';  // ═
constexpr char kSingleRuleCharacter = '\xC4';  // ─
constexpr char kTitleMark = '\xF0';            // ≡
constexpr char kVersionMark = '\xFE';          // ■

std::string colourSequence(std::string_view code) {
    return "\033[" + std::string(code) + "m";
}

// A rule of 79 characters with its line end, and its colour form in the
// rules colour.
RowElement ruleLine(char character, const ColourSet& colours) {
    const std::string rule = std::string(kRuleWidth, character) + "\r\n";
    return {rule, colourSequence(colours[kRulesColour]) + rule};
}

void writeLine(BulletinWriter& bulletin, const RowElement& line) {
    writeElement(bulletin, line.plain, line.colour);
}

}  // namespace

void openBulletin(RunContext& run, Platform& platform) {
    const std::string base = run.config.displayDirectory + "\\SFNOD" + run.drop.nodeText;
    run.plainBulletinPath = base + ".BBS";
    run.bulletin.plain = createForWriting(platform, hostPath(platform, run.plainBulletinPath));
    if (!run.bulletin.plain) {
        run.errorState = kPlainBulletinNotCreated;
        return;
    }
    run.colourBulletinPath = base + ".CLR";
    run.bulletin.colour = createForWriting(platform, hostPath(platform, run.colourBulletinPath));
    if (!run.bulletin.colour) {
        run.errorState = kColourBulletinNotCreated;
        return;
    }
    run.bulletin.pageLineCount = kFirstPageLineCount;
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
    const std::string name(leftPart(boardName, kBoardNameLimit));
    const int indent = (54 - static_cast<int>(name.size())) / 2;
    const std::string title = std::string(1, kTitleMark) + " Who is logged on " + name + " now? " +
                              std::string(1, kTitleMark) + "\r\n";
    return {std::string(1, kHeaderCode) + std::string(indent, ' ') + title,
            std::string(1, kHeaderCode) + "\033[" + std::to_string(indent - 1) + "C" +
                colourSequence(colours[kTitleColour]) + " " + title};
}

RowElement doubleRuleLine(const ColourSet& colours) {
    return ruleLine(kDoubleRuleCharacter, colours);
}

RowElement singleRuleLine(const ColourSet& colours) {
    return ruleLine(kSingleRuleCharacter, colours);
}

RowElement columnTitlesLine(const Configuration& config) {
    const std::string titles =
        config.showsSecurityLevel()
            ? "Caller                From                 Is                 Node  Bps   Sec\r\n"
            : "Caller                From                 Is                 Node  Bps Calls\r\n";
    return {" " + titles, " " + colourSequence(config.colours[kColumnTitlesColour]) + titles};
}

RowElement versionLine() {
    const std::string mark(1, kVersionMark);
    const std::string version = kVersionText;
    return {"-=" + mark + " ZAVI " + version + " " + mark + "=-\r\n",
            "\033[0m-=" + mark + " \033[1;37mZAVI \033[0m" + version + " " + mark + "=-\r\n"};
}

void writeHeader(RunContext& run, ProgressScreen& progress) {
    showStepMessage(progress, "Checking for Clear flag.");
    if (run.config.clearsDisplay()) {
        writeElement(run.bulletin, std::string(1, kClearCode), std::string(1, kClearCode));
    }

    showStepMessage(progress, "Writing display header.");
    writeLine(run.bulletin, headerLine(run.boardName, run.config.colours));
    writeLine(run.bulletin, doubleRuleLine(run.config.colours));

    showStepMessage(progress, "Checking Sec or Times.");
    writeLine(run.bulletin, columnTitlesLine(run.config));
    writeLine(run.bulletin, singleRuleLine(run.config.colours));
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

void writeFooter(RunContext& run, ProgressScreen& progress) {
    showStepMessage(progress, "Writing bottom of display.");
    writeLine(run.bulletin, doubleRuleLine(run.config.colours));
    writeLine(run.bulletin, versionLine());

    showStepMessage(progress, "Checking for Pause flag.");
    if (run.config.pausesAtEnd()) {
        const std::string pause = std::string(1, kPauseCode) + "\r\n";
        writeElement(run.bulletin, pause, pause);
    }
}

void closeBulletin(RunContext& run) {
    // Both are closed whatever the first one reports; the first that lost
    // bytes is the one named.
    const bool plainWritten = !run.bulletin.plain || run.bulletin.plain->close();
    const bool colourWritten = !run.bulletin.colour || run.bulletin.colour->close();
    run.bulletin.plain.reset();
    run.bulletin.colour.reset();
    if (!plainWritten) {
        run.failedBulletinPath = run.plainBulletinPath;
    } else if (!colourWritten) {
        run.failedBulletinPath = run.colourBulletinPath;
    }
    if (!plainWritten || !colourWritten) {
        run.errorState = kBulletinNotWritten;
    }
}

}  // namespace zavi
