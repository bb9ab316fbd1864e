#include "setup/write_back.h"

#include <array>
#include <optional>
#include <string>

#include "common/config.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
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

// Puts what was written on the disk itself and closes the file; fails with
// the first of the two that failed.
SystemStatus syncAndClose(OutputFile& file) {
    SystemStatus done = file.sync();
    const SystemStatus closed = file.close();
    return done ? closed : done;
}

Result<LineReader> openSource(Platform& platform, const ConfigFilePath& path) {
    Opened<InputFile> file = openForReading(platform, path.host);
    if (!file) {
        return setupFailure(kFileNotOpened, path.shown, file.error());
    }
    return lineReaderFor(std::move(file), kCopyPieces);
}

// A failure of a copy's source: the reason of its read that failed.
Failure notRead(const ConfigFilePath& path, const LineReader& source) {
    return setupFailure(kFileNotRead, path.shown, source.source.readError);
}

// Keeps the ZAVI.CFG that is there now as ZAVI.OLD, whole and on disk, and
// returns what the new one takes over from it; nothing when there is no
// ZAVI.CFG. This holds for a file that was not `loaded` too (the operator
// typed its directory after the defaults were chosen): no ZAVI.CFG is ever
// replaced unkept. So one that stands there but cannot be read ends the run
// as a loaded one that has gone does.
Result<std::optional<FileAttributes>> backUpPrevious(SetupConsole& console,
                                                     const ConfigFiles& files, bool loaded,
                                                     int& frame) {
    Platform& platform = console.platform;
    if (loaded) {
        clearDialogue(console);
    }
    Opened<InputFile> file = openForReading(platform, files.config.host);
    if (!file) {
        // What the failure says: a file that is there, but not to be read,
        // ends the run; nothing there is a new configuration.
        if (loaded || !namesNothing(file.error())) {
            return setupFailure(kFileNotOpened, files.config.shown, file.error());
        }
        return std::optional<FileAttributes>();
    }
    if (!loaded) {
        clearDialogue(console);
    }
    const std::optional<FileAttributes> attributes = platform.fileAttributes(files.config.host);
    if (!attributes) {
        return setupFailure(kFileNotRead, files.config.shown);
    }
    LineReader previous = lineReaderFor(std::move(file), kCopyPieces);
    Opened<OutputFile> backup = createForWriting(platform, files.backup.host);
    if (!backup) {
        return setupFailure(kFileNotCreated, files.backup.shown, backup.error());
    }
    if (!copyWithSpinner(console, previous, *backup, frame)) {
        return notRead(files.config, previous);
    }
    if (const SystemStatus written = syncAndClose(*backup); !written) {
        return setupFailure(kFileNotWritten, files.backup.shown, written.error());
    }
    return attributes;
}

// Copies ZAVI.TMP into a ZAVI.NEW of its own, with the mode, owner and group
// of the file it replaces (`previous`), and has it whole on disk. A failure
// takes ZAVI.NEW away again.
Status writeReplacement(SetupConsole& console, const ConfigFiles& files,
                        const std::optional<FileAttributes>& previous, int& frame) {
    Platform& platform = console.platform;
    clearDialogue(console);
    Result<LineReader> fresh = openSource(platform, files.temporary);
    if (!fresh) {
        return fresh.error();
    }
    // Made anew, never reused: a ZAVI.NEW left by a session that ended
    // half-way may be a link or share its data with another file. (This
    // session holds the directory, so no other one is writing it.)
    static_cast<void>(platform.remove(files.replacement.host));
    Opened<OutputFile> replacement = platform.createNewFile(files.replacement.host, previous);
    if (!replacement) {
        return setupFailure(kFileNotCreated, files.replacement.shown, replacement.error());
    }
    std::unique_ptr<OutputFile> file = std::move(replacement);
    const bool copied = copyWithSpinner(console, *fresh, *file, frame);
    const SystemStatus written = copied ? syncAndClose(*file) : SystemStatus();
    if (copied && written) {
        return Status();
    }
    file.reset();
    static_cast<void>(platform.remove(files.replacement.host));
    if (!copied) {
        return notRead(files.temporary, *fresh);
    }
    return setupFailure(kFileNotWritten, files.replacement.shown, written.error());
}

}  // namespace

Status askNodeTexts(SetupConsole& console, SetupRun& run, OutputFile& temporary) {
    for (int node = 1; node <= run.nodeCount; ++node) {
        NodeTextLines texts;
        if (run.loadedFile) {
            texts = readNodeTextLines(*run.loadedFile);
            if (run.loadedFile->failed) {
                return notRead(run.files.config, *run.loadedFile);
            }
        } else {
            askNodePair(console, node, texts);
        }
        while (!confirmNodePair(console, node, texts)) {
            askNodePair(console, node, texts);
        }
        writeNodeTextLines(temporary, texts);
    }
    return Status();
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

Status writeBack(SetupConsole& console, SetupRun& run, TemporaryFile& temporary) {
    Platform& platform = console.platform;
    const ConfigFiles& files = run.files;

    clearDialogue(console);
    writeFixedPart(temporary.file(), run.config);
    if (Status asked = askNodeTexts(console, run, temporary.file()); !asked) {
        return asked;
    }

    const SystemStatus written = temporary.close();
    const bool loaded = run.loadedFile.has_value();
    run.loadedFile.reset();
    if (!written) {
        return setupFailure(kFileNotWritten, files.temporary.shown, written.error());
    }

    // The spinner's frames run on from the first copy through the second.
    int frame = 0;
    const Result<std::optional<FileAttributes>> previous =
        backUpPrevious(console, files, loaded, frame);
    if (!previous) {
        return previous.error();
    }
    if (Status replaced = writeReplacement(console, files, *previous, frame); !replaced) {
        return replaced;
    }
    // ZAVI.OLD's entry reaches the disk before the rename can: a crash then
    // leaves the previous configuration in ZAVI.CFG or in ZAVI.OLD.
    if (*previous) {
        if (const SystemStatus synced = platform.syncDirectory(files.directoryOnDisk); !synced) {
            static_cast<void>(platform.remove(files.replacement.host));
            return setupFailure(kFileNotWritten, files.directory.shown, synced.error());
        }
    }
    if (const SystemStatus renamed =
            renameFile(platform, files.replacement.host, files.config.host);
        !renamed) {
        static_cast<void>(platform.remove(files.replacement.host));
        Failure failure = setupFailure(kFileNotRenamed, files.replacement.shown, renamed.error());
        failure.detail = files.config.shown;
        return failure;
    }
    // The new ZAVI.CFG stands; until its directory is on disk, a crash could
    // still bring back the old one. (ZAVI.TMP stays, holding the new text.)
    if (const SystemStatus synced = platform.syncDirectory(files.directoryOnDisk); !synced) {
        return setupFailure(kFileNotWritten, files.directory.shown, synced.error());
    }

    // A failed removal of ZAVI.TMP is not reported.
    temporary.remove();

    clearDialogue(console);
    writeDialogue(console, "New ZAVI.CFG written...\n");
    if (*previous) {
        writeDialogue(console, "Old ZAVI.CFG written to ZAVI.OLD...\n");
    }
    waitForKey(console);
    return Status();
}

}  // namespace zavi
