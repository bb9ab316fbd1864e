#include "generator/drop_file.h"

#include <string_view>

#include "common/config.h"
#include "common/text.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"

namespace zavi {

namespace {

constexpr std::string_view kDropFileName = "SFDOORS.DAT";
constexpr int kDropFileLines = 24;
constexpr int kSpeedLine = 5;
constexpr int kSecurityLevelLine = 11;
constexpr int kTrueFlagLine = 21;
constexpr int kNodeLine = 24;
// The host's lines are read whole up to this length; the rest of a longer
// line is skipped.
constexpr std::size_t kDropLineLimit = 254;
constexpr std::size_t kSecurityLevelLimit = 5;

// Reads the drop file as DOS text: CR bytes are dropped, LF ends a line, the
// byte 0x1A ends the file. Once the file has ended every line is empty, so a
// short drop file gives empty texts, never a line read earlier.
class DropFileLines {
  public:
    explicit DropFileLines(InputFile& file) : file_(file) {}

    std::string next() {
        std::string line;
        char byte = 0;
        while (!ended_) {
            if (file_.read(&byte, 1) != 1 || byte == 0x1A) {
                ended_ = true;
                break;
            }
            if (byte == '\n') {
                break;
            }
            if (byte != '\r' && line.size() < kDropLineLimit) {
                line.push_back(byte);
            }
        }
        return line;
    }

  private:
    InputFile& file_;
    bool ended_ = false;
};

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
    std::unique_ptr<InputFile> file = platform.openRead(kDropFileName);
    if (!file) {
        run.errorState = kDropFileNotOpened;
        return;
    }
    showStepMessage(progress, "Reading SFDOORS.DAT file.");

    DropFileLines lines(*file);
    std::string nodeText;
    for (int number = 1; number <= kDropFileLines; ++number) {
        std::string line = lines.next();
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
    file.reset();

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
    std::unique_ptr<OutputFile> file = platform.create(run.speedFilePath);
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
    LineReader reader;
    reader.file = platform.openRead(path);
    if (!reader.file) {
        writeConsoleText(progress, "\n\n\nCannot open " + upperCase(path) + " file.\n");
        writeConsoleText(progress, "Error Handled.  Continuing on!\n");
        return std::string();
    }
    // An empty file reads like an empty line, a single blank; a line without
    // a line end is taken as it is. Either way the text is this file's own.
    std::string speed(leftPart(nextLine(reader), kSpeedTextLimit));
    return speed;
}

}  // namespace zavi
