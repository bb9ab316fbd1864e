#include "generator/drop_file.h"

#include <string_view>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"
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

// True when the node text can stand inside a file name in the work and the
// display directory without leading out of it: 1 to 4 characters, none of
// them a path separator, a drive colon, a blank, a control byte or another
// character no DOS file name may hold, and not "." or "..".
bool isUsableNodeText(std::string_view text) {
    if (text.empty() || text.size() > kNodeTextLimit || text == "." || text == "..") {
        return false;
    }
    constexpr std::string_view kForbidden = "/\\:\"*+,;<=>?[]| ";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string speedFileName(std::string_view node) {
    return "ZAVI" + std::string(node) + ".DAT";
}

}  // namespace

void readDropFile(RunContext& run, Platform& platform, ProgressScreen& progress) {
    showStepMessage(progress, "Opening SFDOORS.DAT file.");
    // In the current directory: the name is handed to the system as it is.
    std::unique_ptr<InputFile> file = openForReading(platform, kDropFileName);
    if (!file) {
        run.errorState = kDropFileNotOpened;
        return;
    }
    showStepMessage(progress, "Reading SFDOORS.DAT file.");

    LineReader lines = lineReaderFor(std::move(file), kDropFileLines);
    std::string nodeText;
    for (int number = 1; number <= kDropFileLineCount; ++number) {
        std::string line = nextLine(lines);
        switch (number) {
            case kSpeedLine:
                run.drop.speedText = std::string(leftPart(line, kSpeedTextLimit));
                break;
            case kSecurityLevelLine:
                run.drop.callerSecurityLevel = parseNumber(leftPart(line, kSecurityLevelLimit));
                break;
            case kTrueFlagLine:
                run.drop.speedSuffix = line == "TRUE" ? 'E' : ' ';
                break;
            case kNodeLine:
                nodeText = line;
                break;
            default:
                break;
        }
    }
    if (lines.failed) {
        run.errorState = kDropFileNotRead;
        return;
    }
    if (!isUsableNodeText(nodeText)) {
        // The text is not kept: nothing downstream may build a name from it.
        run.drop.nodeText.clear();
        run.errorState = kNodeTextUnusable;
        return;
    }
    run.drop.nodeText = nodeText;
}

void writeSpeedFile(RunContext& run, Platform& platform, ProgressScreen& progress) {
    const std::string name = speedFileName(run.drop.nodeText);
    run.speedFilePath = run.config.workDirectory + "\\" + name;
    showStepMessage(progress, "Creating " + name + " file.");
    std::unique_ptr<OutputFile> file =
        createForWriting(platform, hostPath(platform, run.speedFilePath));
    if (!file) {
        run.errorState = kSpeedFileNotCreated;
        return;
    }
    const std::string speed = run.drop.speedText == "0" ? "Local" : run.drop.speedText;
    file->write(speed + run.drop.speedSuffix + "\r\n");
    showStepMessage(progress, "Writing " + name + " file.");
    // A write that failed stays failed, so the close tells about the line too.
    if (!file->close()) {
        run.errorState = kSpeedFileNotCreated;
    }
}

std::string readSpeedText(const std::string& workDirectory, int nodeNumber, Platform& platform,
                          ProgressScreen& progress) {
    const std::string number = std::to_string(nodeNumber);
    const std::string path = workDirectory + "\\" + speedFileName(number);
    showStepMessage(progress, "Reading " + speedFileName(number) + ".");
    std::unique_ptr<InputFile> file = openForReading(platform, hostPath(platform, path));
    if (!file) {
        writeConsoleText(progress, "\n\n\nCannot open " + upperCase(path) + " file.\n");
        writeConsoleText(progress, "Error Handled.  Continuing on!\n");
        return std::string();
    }
    // An empty file reads like an empty line, a single blank; a line without
    // a line end is taken as it is. Either way the text is this file's own.
    LineReader reader = lineReaderFor(std::move(file), kConfigLines);
    const Line line = readLine(reader);
    if (line.status == LineStatus::kReadError) {
        writeConsoleText(progress, "\n\n\nCannot read " + upperCase(path) + " file.\n");
        writeConsoleText(progress, "Error Handled.  Continuing on!\n");
        return std::string();
    }
    return std::string(leftPart(line.text, kSpeedTextLimit));
}

}  // namespace zavi
