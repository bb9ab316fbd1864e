#include "setup/write_back.h"

#include <array>
#include <optional>
#include <string>

#include "common/config.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/write_refusal.h"
#include "setup/config_directory.h"
#include "setup/setup_failure.h"

namespace zavi {

namespace {

constexpr std::array<char, 4> kSpinnerFrames = {glyph::kVertical, '/', glyph::kHorizontal, '\\'};

// A failed write stays failed: the close tells of it.
void writeFileLine(OutputFile& file, std::string_view text) {
    static_cast<void>(file.write(text));
    static_cast<void>(file.write("\r\n"));
}

void askNodePair(SetupConsole& console, int node, NodeTextLines& texts) {
    const std::string nodeName = ansi::bright("Node" + std::to_string(node));
    clearDialogue(console);
    writeDialogue(console, "Enter message to show for " + nodeName + " when no caller is on:\n");
    writeDialogue(console, "....+....1....+....2....+....3....+....4 (limit 40 chars)\n");
    texts.noCallerText = readLineInput(console, kNoCallerTextLimit, Overlong::kCut);
    clearDialogue(console);
    writeDialogue(console, "Enter private security level for " + nodeName + ": ");
    texts.privateLevel = readLineInput(console, kPrivateLevelLimit, Overlong::kRefuse);
}

bool confirmNodePair(SetupConsole& console, int node, const NodeTextLines& texts) {
    clearDialogue(console);
    writeDialogue(console,
                  "Message that will be shown to callers on Node" + std::to_string(node) + " of\n");
    writeDialogue(console,
                  "security level " + ansi::bright(texts.privateLevel) + " or above will be:\n");
    writeDialogue(console, "\n" + ansi::bright(texts.noCallerText) + "\n");
    writeDialogue(console, "\nIs this what you want? [Y/n] ");
    const char key = readKeyInput(console);
    return key != 'N' && key != 'n';
}

void showSpinnerFrame(SetupConsole& console, int& frame) {
    writeDialogue(console, std::string{kSpinnerFrames[static_cast<std::size_t>(frame)], '\b'});
    frame = (frame + 1) % static_cast<int>(kSpinnerFrames.size());
}

LineReader openSource(SetupConsole& console, Platform& platform, const ConfigFilePath& path) {
    Opened<InputFile> file = openForReading(platform, path.host);
    if (!file) {
        failToOpen(console, path.shown);
    }
    return lineReaderFor(std::move(file), kCopyPieces);
}

// Keeps the ZAVI.CFG that is there now as ZAVI.OLD, whole and on disk, and
// returns what the new one takes over from it; nothing when there is no
// ZAVI.CFG. This holds for a file that was not loaded too (the operator
// typed its directory after the defaults were chosen): no ZAVI.CFG is ever
// replaced unkept. So one that stands there but cannot be read ends the run
// as a loaded one that has gone does.
std::optional<FileAttributes> backUpPrevious(SetupConsole& console, SetupRun& run) {
    Platform& platform = console.platform;
    const ConfigFiles& files = run.files;
    if (run.loadedFile) {
        clearDialogue(console);
    }
    Opened<InputFile> file = openForReading(platform, files.config.host);
    if (!file) {
        if (run.loadedFile || platform.pathExists(files.config.host)) {
            failToOpen(console, files.config.shown);
        }
        return std::nullopt;
    }
    if (!run.loadedFile) {
        clearDialogue(console);
    }
    const std::optional<FileAttributes> attributes = platform.fileAttributes(files.config.host);
    if (!attributes) {
        failToRead(console, files.config.shown);
    }
    LineReader previous = lineReaderFor(std::move(file), kCopyPieces);
    Opened<OutputFile> backup = createForWriting(platform, files.backup.host);
    if (!backup) {
        failToCreate(console, files.backup.shown, refusedWrite(platform, files.backup.host));
    }
    if (!copyWithSpinner(console, previous, *backup, run.spinnerFrame)) {
        failToRead(console, files.config.shown);
    }
    if (!backup->sync() || !backup->close()) {
        failToWrite(console, files.backup.shown);
    }
    return attributes;
}

// Copies ZAVI.TMP into a ZAVI.NEW of its own, with the mode, owner and group
// of the file it replaces (`previous`), and has it whole on disk. A failure
// takes ZAVI.NEW away again.
void writeReplacement(SetupConsole& console, SetupRun& run,
                      const std::optional<FileAttributes>& previous) {
    Platform& platform = console.platform;
    const ConfigFiles& files = run.files;
    clearDialogue(console);
    LineReader fresh = openSource(console, platform, files.temporary);
    // Made anew, never reused: a ZAVI.NEW left by a session that ended
    // half-way may be a link or share its data with another file. (This
    // session holds the directory, so no other one is writing it.)
    platform.remove(files.replacement.host);
    Opened<OutputFile> replacement = platform.createNewFile(files.replacement.host, previous);
    if (!replacement) {
        failToCreate(console, files.replacement.shown,
                     refusedWrite(platform, files.replacement.host));
    }
    const bool copied = copyWithSpinner(console, fresh, *replacement, run.spinnerFrame);
    const bool written = copied && replacement->sync() && replacement->close();
    if (!written) {
        static_cast<std::unique_ptr<OutputFile>>(std::move(replacement)).reset();
        platform.remove(files.replacement.host);
        if (!copied) {
            failToRead(console, files.temporary.shown);
        }
        failToWrite(console, files.replacement.shown);
    }
}

}  // namespace

void askNodeTexts(SetupConsole& console, SetupRun& run) {
    for (int node = 1; node <= run.nodeCount; ++node) {
        NodeTextLines texts;
        if (run.loadedFile) {
            texts = readNodeTextLines(run.configFile);
            if (run.configFile.failed) {
                failToRead(console, run.files.config.shown);
            }
        } else {
            askNodePair(console, node, texts);
        }
        while (!confirmNodePair(console, node, texts)) {
            askNodePair(console, node, texts);
        }
        writeNodeTextLines(*run.temporaryFile, texts);
    }
}

bool copyWithSpinner(SetupConsole& console, LineReader& source, OutputFile& target, int& frame) {
    clearDialogue(console);
    writeDialogue(console, "Closing file(s). . . ");
    for (;;) {
        showSpinnerFrame(console, frame);
        const Line piece = readLine(source);
        if (piece.status != LineStatus::kLine) {
            writeDialogue(console, "\n");
            return piece.status == LineStatus::kEnded;
        }
        showSpinnerFrame(console, frame);
        writeFileLine(target, piece.text);
        showSpinnerFrame(console, frame);
    }
}

void writeBack(SetupConsole& console, SetupRun& run) {
    Platform& platform = console.platform;
    const ConfigFiles& files = run.files;

    clearDialogue(console);
    writeFixedPart(*run.temporaryFile, run.config);
    askNodeTexts(console, run);

    const bool written = run.temporaryFile->close().ok();
    run.temporaryFile.reset();
    run.configFile = LineReader{};
    if (!written) {
        failToWrite(console, files.temporary.shown);
    }

    const std::optional<FileAttributes> previous = backUpPrevious(console, run);
    writeReplacement(console, run, previous);
    // ZAVI.OLD's entry reaches the disk before the rename can: a crash then
    // leaves the previous configuration in ZAVI.CFG or in ZAVI.OLD.
    if (previous && !platform.syncDirectory(files.directoryOnDisk)) {
        platform.remove(files.replacement.host);
        failToWrite(console, files.directory.shown);
    }
    if (!renameFile(platform, files.replacement.host, files.config.host)) {
        platform.remove(files.replacement.host);
        failToRename(console, files.replacement.shown, files.config.shown);
    }
    // The new ZAVI.CFG stands; until its directory is on disk, a crash could
    // still bring back the old one. (ZAVI.TMP stays, holding the new text.)
    if (!platform.syncDirectory(files.directoryOnDisk)) {
        failToWrite(console, files.directory.shown);
    }

    // ZAVI.TMP is removed directly; a failed removal is not reported.
    removeFile(platform, files.temporary.host);
    run.temporaryExists = false;

    clearDialogue(console);
    writeDialogue(console, "New ZAVI.CFG written...\n");
    if (previous) {
        writeDialogue(console, "Old ZAVI.CFG written to ZAVI.OLD...\n");
    }
    waitForKey(console);
}

}  // namespace zavi
