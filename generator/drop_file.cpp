#include "generator/drop_file.h"

#include <algorithm>

#include "common/config.h"
#include "common/text.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

constexpr std::string_view kDropFileName = "SFDOORS.DAT";
constexpr int kDropFileLineCount = 24;
constexpr int kSpeedLine = 5;
constexpr int kSecurityLevelLine = 11;
constexpr int kTrueFlagLine = 21;
constexpr int kNodeLine = 24;
constexpr std::size_t kSecurityLevelLimit = 5;

// The node text goes into file names between a prefix and an extension
// (ZAVI1.DAT, SFNOD1.BBS), so only what could lead out of the directory or
// reach the terminal of an error report is unsafe there.
bool isUsableNodeText(std::string_view text) {
    for (char c : text) {
        if (c == '/' || c == '\\' || isControlByte(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<DropInfo> readDropFile(Platform& platform, Progress& progress) {
    progress.stepMessage("Opening SFDOORS.DAT file.");
    // In the current directory: the name is handed to the system as it is.
    Opened<InputFile> file = openForReading(platform, kDropFileName);
    if (!file) {
        return Failure{kDropFileNotOpened, std::string(kDropFileName), file.error()};
    }
    progress.stepMessage("Reading SFDOORS.DAT file.");
    LineReader lines = lineReaderFor(std::move(file), kDropFileLines);
    return readDropInfo(lines);
}

Result<DropInfo> readDropInfo(LineReader& lines) {
    DropInfo drop;
    Line nodeLine{LineStatus::kEnded, std::string()};
    for (int number = 1; number <= kDropFileLineCount; ++number) {
        Line line = readLine(lines);
        switch (number) {
            case kSpeedLine:
                drop.speedText = std::string(leftPart(line.text, kSpeedTextLimit));
                break;
            case kSecurityLevelLine:
                drop.callerSecurityLevel = parseNumber(leftPart(line.text, kSecurityLevelLimit));
                break;
            case kTrueFlagLine:
                drop.speedSuffix = line.text == "TRUE" ? kErrorCorrectionSuffix : ' ';
                break;
            case kNodeLine:
                nodeLine = std::move(line);
                break;
            default:
                break;
        }
    }
    if (lines.failed) {
        return Failure{kDropFileNotRead, std::string(kDropFileName), lines.source.readError};
    }
    // A file without line 24 is not the host's whole drop file: it names no
    // node, and an empty text in its place would name files nobody shows.
    const std::string nodeText(leftPart(nodeLine.text, kNodeTextLimit));
    if (nodeLine.status != LineStatus::kLine || !isUsableNodeText(nodeText)) {
        return Failure{kNodeTextUnusable, std::string(kDropFileName)};
    }
    drop.nodeText = nodeText;
    return drop;
}

Status writeSpeedFile(const BoardPaths& paths, const DropInfo& drop, Platform& platform,
                      Progress& progress) {
    const std::string name = speedFileName(drop.nodeText);
    const BoardFile path = speedFile(platform, paths, drop.nodeText);
    progress.stepMessage("Creating " + name + " file.");
    Opened<OutputFile> file = createForWriting(platform, path.host);
    if (!file) {
        return Failure{kSpeedFileNotCreated, path.dos, file.error()};
    }
    static_cast<void>(file->write(speedFileLine(drop.speedText, drop.speedSuffix)));
    progress.stepMessage("Writing " + name + " file.");
    // A write that failed stays failed, so the close tells about the line too.
    if (const SystemStatus closed = file->close(); !closed) {
        return Failure{kSpeedFileNotCreated, path.dos, closed.error()};
    }
    return Status();
}

}  // namespace zavi
