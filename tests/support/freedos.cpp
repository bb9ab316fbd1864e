/*
 * Runs a list of DOS steps on FreeDOS in a QEMU machine and hands back what they left in a host
 * directory. Each run builds a new disk image: a partition table and FAT16 file system first, then
 * the system files and the contents of driveC, and last the sectors that are to fail, since a file
 * has clusters only once it is copied. The machine boots through AUTOEXEC.BAT into the runner's
 * batch file and is switched off by POWEROFF.COM. Afterwards driveC is emptied and refilled from
 * the image, and the outcome is read from there. Tools that fail throw; a machine that ends badly
 * is noted in the log.
 */
#include "support/freedos.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <system_error>

#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {

namespace fs = std::filesystem;

namespace {

// The hard disk: 16 heads and 63 sectors a track, as QEMU gives a small IDE
// disk; the partition starts at the second track, as DOS's FDISK put it.
constexpr std::uint32_t kHeads = 16;
constexpr std::uint32_t kSectorsPerTrack = 63;
// 16 * 63 = 1008 sectors, or 516096 bytes.
constexpr std::uint32_t kCylinderSectors = kHeads * kSectorsPerTrack;
constexpr std::uint32_t kPartitionStart = kSectorsPerTrack;
constexpr std::uint32_t kSectorBytes = 512;
constexpr std::uint32_t kLeastCylinders = 65;  // 32 MB

// What FreeDOS needs at the top of C:, written there for the run and not
// handed back.
constexpr std::array<const char*, 5> kSystemFiles = {"KERNEL.SYS", "COMMAND.COM", "SHARE.COM",
                                                     "CONFIG.SYS", "AUTOEXEC.BAT"};

// QEMU powered off by POWEROFF.COM: isa-debug-exit's status (0 << 1) | 1.
constexpr int kPoweredOff = 1;

// The form mtools takes for a file system inside an image: the byte offset follows "@@", here 63 *
// 512 = 32256.
std::string mtoolsImage(const fs::path& image) {
    return image.string() + "@@" + std::to_string(kPartitionStart * kSectorBytes);
}

// Runs a tool of mtools or dosfstools; throws with its words when it fails.
void runTool(std::vector<std::string> argv) {
    // The settings keep a private mtools configuration from changing the run, and turn off mtools'
    // own checks of the disk's geometry.
    const ProgramOutcome run =
        runProgram({.argv = argv, .environment = {"MTOOLS_SKIP_CHECK=1", "MTOOLSRC=/dev/null"}});
    if (run.exitCode != 0) {
        std::string command;
        for (const std::string& word : argv) {
            command += (command.empty() ? "" : " ") + word;
        }
        throw std::runtime_error("FreeDOS disk: `" + command + "` failed with exit code " +
                                 std::to_string(run.exitCode) + ": " + run.output + run.errors);
    }
}

// Adds up file sizes alone. Directories and the unused ends of clusters are not counted, so a disk
// sized from this needs room to spare.
std::uintmax_t bytesBelow(const fs::path& directory) {
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

// Little-endian, as FAT and the partition table hold numbers. The string must already reach past
// at + 1, for nothing is appended.
void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

// Each char goes through uint8_t first: where char is signed, a byte of 80h or more would
// otherwise spread its sign over the upper bits. Reading past the end throws.
std::uint32_t get16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes.at(at)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at + 1))) << 8;
}

// The cylinder, head and sector of a sector number, as a partition entry
// holds them (the cylinder's top two bits above the sector's six).
void putChs(std::string& entry, std::size_t at, std::uint32_t sector) {
    // Ten bits hold the cylinder, so a later one is stored as 1023. Sector 63 gives cylinder 0,
    // head 1, sector 1 (sectors count from 1); sector 65518 gives cylinder 64, head 15, sector 62.
    const std::uint32_t cylinder = std::min<std::uint32_t>(sector / kCylinderSectors, 1023);
    const std::uint32_t head = sector / kSectorsPerTrack % kHeads;
    const std::uint32_t inTrack = sector % kSectorsPerTrack + 1;
    entry[at] = static_cast<char>(head);
    entry[at + 1] = static_cast<char>(inTrack | ((cylinder >> 8) << 6));
    entry[at + 2] = static_cast<char>(cylinder & 0xFF);
}

// A file that cannot be read counts as empty, so it ends in the same exception as one that is too
// short.
std::string readPart(const fs::path& file, std::uintmax_t offset, std::size_t size) {
    const std::string bytes = readFileBytes(file).value_or("");
    if (bytes.size() < offset + size) {
        throw std::runtime_error("FreeDOS disk: " + file.string() + " is too short");
    }
    return bytes.substr(offset, size);
}

// Reads and rewrites the whole file. Its size stays the same as long as the part lies within it;
// an offset past the end throws.
void writePart(const fs::path& file, std::uintmax_t offset, const std::string& part) {
    std::string bytes = readFileBytes(file).value_or("");
    bytes.replace(offset, part.size(), part);
    writeFileBytes(file, bytes);
}

// An empty hard disk of `cylinders` cylinders: the MBR, one active FAT16
// partition from the second track to the end, and the kernel's boot sector
// in it over the file system's own parameters.
void makeDisk(const fs::path& image, std::uint32_t cylinders) {
    const std::uint32_t sectors = cylinders * kCylinderSectors;
    // Rounded down to an even number because mkfs.fat is given its size in blocks of 1024 bytes.
    // With 65 cylinders, 65520 - 63 = 65457 becomes 65456 sectors, still below 65536 and so type
    // 04h; 66 cylinders give 66464 and type 06h.
    const std::uint32_t partitionSectors = (sectors - kPartitionStart) / 2 * 2;
    {
        // The file has to exist before resize_file can lengthen it; the added part reads as zeros.
        std::string zeros;
        writeFileBytes(image, zeros);
        fs::resize_file(image, static_cast<std::uintmax_t>(sectors) * kSectorBytes);
    }
    // The heads, sectors per track and hidden sectors (-h) go into the parameters that the
    // kernel's boot sector keeps below, so they must agree with the partition entry.
    runTool({"mkfs.fat", "-F", "16", "-g",
             std::to_string(kHeads) + "/" + std::to_string(kSectorsPerTrack), "-h",
             std::to_string(kPartitionStart), "-n", "ZAVITEST", "-i", "5A415649", "--offset",
             std::to_string(kPartitionStart), image.string(),
             std::to_string(partitionSectors / 2)});

    // A missing file reads as empty and is caught by the size check too.
    std::string mbr = readFileBytes(freeDosDirectory() / "boot" / "MBR.BIN").value_or("");
    if (mbr.size() != kSectorBytes) {
        throw std::runtime_error(
            "FreeDOS disk: " + (freeDosDirectory() / "boot" / "MBR.BIN").string() +
            " is no boot sector of 512 bytes");
    }
    std::string entry(16, '\0');
    entry[0] = static_cast<char>(0x80);  // active
    putChs(entry, 1, kPartitionStart);
    // FAT16 below 32 MB, or above it (the sector count in 32 bits)
    entry[4] = static_cast<char>(partitionSectors < 65536 ? 0x04 : 0x06);
    // The entry names its last sector, not the one after it, hence the - 1.
    putChs(entry, 5, kPartitionStart + partitionSectors - 1);
    put32(entry, 8, kPartitionStart);
    put32(entry, 12, partitionSectors);
    // 1BEh is the first of the four entries of the partition table. The boot code before it and
    // the signature at the sector's end stay as MBR.BIN has them.
    mbr.replace(0x1BE, 16, entry);
    writePart(image, 0, mbr);

    // The kernel's boot sector finds KERNEL.SYS by the parameters between
    // bytes 0Bh and 3Dh, which mkfs.fat wrote for this partition.
    const std::string code = readFileBytes(freeDosDirectory() / "boot" / "FAT16.BIN").value_or("");
    if (code.size() != kSectorBytes) {
        throw std::runtime_error(
            "FreeDOS disk: " + (freeDosDirectory() / "boot" / "FAT16.BIN").string() +
            " is no boot sector of 512 bytes");
    }
    // This has to come after mkfs.fat, whose parameters are read back here. The three pieces are
    // 11 + 51 + 450 = 512 bytes, so the sector keeps its size.
    const std::uintmax_t bootAt = static_cast<std::uintmax_t>(kPartitionStart) * kSectorBytes;
    const std::string made = readPart(image, bootAt, kSectorBytes);
    writePart(image, bootAt,
              code.substr(0, 0x0B) + made.substr(0x0B, 0x3E - 0x0B) + code.substr(0x3E));
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// The sector of the disk at which the file's data begins, from its first
// cluster (mshowfat) and the partition's parameters.
std::uint32_t firstSectorOf(const fs::path& image, const std::string& dosPath) {
    // The DOS path is taken from the top of C:, and mtools wants slashes in it.
    std::string path = dosPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const ProgramOutcome shown =
        runProgram({.argv = {"mshowfat", "-i", mtoolsImage(image), "::" + path},
                    .environment = {"MTOOLS_SKIP_CHECK=1", "MTOOLSRC=/dev/null"}});
    std::smatch cluster;
    // mshowfat prints a file's clusters in angle brackets, as in <5-9>; the first number is where
    // the file starts. With no number there is no sector to name, so this throws.
    if (shown.exitCode != 0 || !std::regex_search(shown.output, cluster, std::regex("<([0-9]+)"))) {
        throw std::runtime_error("FreeDOS disk: no cluster of " + dosPath + " in " +
                                 image.string() + ": " + shown.output + shown.errors);
    }
    const std::string boot = readPart(image, std::uintmax_t{kPartitionStart} * kSectorBytes, 64);
    const std::uint32_t sectorsPerCluster = static_cast<std::uint8_t>(boot[0x0D]);
    const std::uint32_t reserved = get16(boot, 0x0E);
    const std::uint32_t fats = static_cast<std::uint8_t>(boot[0x10]);
    // An entry of the root directory takes 32 bytes: 512 entries fill 32 sectors.
    const std::uint32_t rootSectors = get16(boot, 0x11) * 32 / kSectorBytes;
    const std::uint32_t fatSectors = get16(boot, 0x16);
    const std::uint32_t firstData = reserved + fats * fatSectors + rootSectors;
    // Data clusters are numbered from 2. With 4 reserved sectors, two FATs of 64, 32 root sectors
    // and 4 sectors a cluster, cluster 5 begins at 63 + 164 + 3 * 4 = 239.
    return kPartitionStart + firstData +
           (static_cast<std::uint32_t>(std::stoul(cluster[1])) - 2) * sectorsPerCluster;
}

// blkdebug's rules: every read that touches one of the sectors fails with
// EIO, each time.
std::string failingReads(const std::vector<std::uint32_t>& sectors) {
    // Sectors are counted from the start of the whole disk, not of the partition, which is why
    // firstSectorOf adds the partition's start.
    std::string rules;
    for (std::uint32_t sector : sectors) {
        rules += "[inject-error]\nevent = \"read_aio\"\nerrno = \"5\"\nsector = \"" +
                 std::to_string(sector) + "\"\nonce = \"off\"\n\n";
    }
    return rules;
}

// True when `entry` is the floppy disk image, which stays where it is: the
// machine writes it in place.
bool isFloppyImage(const fs::directory_entry& entry, const FreeDosOptions& options) {
    // Compares the files themselves, so a relative path or a link to the image matches as well. An
    // error, such as an image that does not exist, counts as no match.
    std::error_code ignored;
    return !options.floppyImage.empty() &&
           fs::equivalent(entry.path(), options.floppyImage, ignored);
}

// Makes `driveC` what the disk holds, the FreeDOS files aside.
void copyBack(const fs::path& image, const fs::path& driveC, const FreeDosOptions& options) {
    // Emptied first, so that a file deleted under DOS does not live on in driveC.
    for (const fs::directory_entry& entry : fs::directory_iterator(driveC)) {
        if (!isFloppyImage(entry, options)) {
            fs::remove_all(entry.path());
        }
    }
    runTool({"mcopy", "-s", "-n", "-m", "-i", mtoolsImage(image), "::*", driveC.string() + "/"});
    // SHARE.COM is absent when the run had no SHARE; remove takes a missing file without an error.
    for (const char* name : kSystemFiles) {
        fs::remove(driveC / name);
    }
}

}  // namespace

fs::path freeDosDirectory() {
    return dosBuildDirectory() / "freedos";
}

// The reason the tests cannot run, or an empty string when they can. The DOS build is asked about
// first because the FreeDOS directory lies inside it.
std::string freeDosTestsUnavailable() {
    if (const std::string why = dosBuildUnavailable(); !why.empty()) {
        return why;
    }
    if (!fs::exists(freeDosDirectory() / "dos" / "KERNEL.SYS")) {
        return "no FreeDOS in " + freeDosDirectory().string() +
               " (make test-freedos builds it, from the archives ZAVI_FREEDOS_SOURCES names)";
    }
    for (const char* tool : {"qemu-system-i386", "mcopy", "mkfs.fat"}) {
        if (!programOnPath(tool)) {
            return std::string(tool) +
                   " is not installed (make test-freedos installs qemu-system-x86, mtools and "
                   "dosfstools)";
        }
    }
    return "";
}

// driveC is changed in place: it gains the RUNNER directory before the run and is replaced by the
// disk's contents after it. Each call has its own machine directory for the image and the system
// files.
DosBoxOutcome runInFreeDos(const fs::path& driveC, const std::vector<DosStep>& steps,
                           const FreeDosOptions& options) {
    layOutRunner(driveC, steps, {options.currentDirectory, options.environment, false});
    const fs::path runner = driveC / "RUNNER";
    fs::copy_file(freeDosDirectory() / "dos" / "POWEROFF.COM", runner / "POWEROFF.COM");

    ScratchDirectory machine("zavi-freedos-");
    const fs::path disk = machine.path() / "C.IMG";
    // Twice the files' size and 8 MB more, in whole cylinders, taken after the runner is laid out
    // so that it counts too. 20 MB of files give 50331648 / 516096 = 97 cylinders; 10 MB would
    // give 56, so the least of 65 is used.
    const auto cylinders = static_cast<std::uint32_t>(std::max<std::uintmax_t>(
        kLeastCylinders,
        (bytesBelow(driveC) * 2 + (8u << 20)) / (kCylinderSectors * kSectorBytes)));
    makeDisk(disk, cylinders);

    // Kept apart from driveC, so that the host directory does not receive these files before the
    // run.
    const fs::path system = machine.path() / "system";
    fs::create_directories(system);
    for (const char* name : {"KERNEL.SYS", "COMMAND.COM"}) {
        fs::copy_file(freeDosDirectory() / "dos" / name, system / name);
    }
    const bool share = options.share != Share::kNone;
    if (share) {
        fs::copy_file(
            freeDosDirectory() / (options.share == Share::kStock ? "stock" : "dos") / "SHARE.COM",
            system / "SHARE.COM");
    }
    // /P makes the shell permanent and names the batch file it starts with; /E gives it 2048 bytes
    // of environment.
    writeFileBytes(system / "CONFIG.SYS",
                   crlf({"SWITCHES=/F /N", "FILES=40", "BUFFERS=20", "LASTDRIVE=E",
                         "SHELL=C:\\COMMAND.COM C:\\ /E:2048 /P=C:\\AUTOEXEC.BAT"}));
    // SHARE has to be resident before the steps start. Without CALL, control would not come back
    // from RUN.BAT, POWEROFF.COM would not run, and the machine would go on until its time limit.
    writeFileBytes(system / "AUTOEXEC.BAT",
                   crlf({"@ECHO OFF", share ? "C:\\SHARE.COM > NUL" : "REM no SHARE",
                         "CALL C:\\RUNNER\\RUN.BAT", "C:\\RUNNER\\POWEROFF.COM"}));
    // The entries of driveC are named one by one, so they land at the top of C: rather than in a
    // directory of their own.
    std::vector<std::string> copy = {"mcopy", "-s", "-m", "-i", mtoolsImage(disk)};
    for (const fs::directory_entry& entry : fs::directory_iterator(system)) {
        copy.push_back(entry.path().string());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(driveC)) {
        if (!isFloppyImage(entry, options)) {
            copy.push_back(entry.path().string());
        }
    }
    copy.push_back("::/");
    runTool(copy);

    std::string drive = "file=" + disk.string();
    // The files are looked up on the filled image. A rule is tied to the sector where a file's
    // data began, so it does not follow a file that DOS later writes elsewhere.
    if (!options.unreadableFiles.empty()) {
        std::vector<std::uint32_t> sectors;
        for (const std::string& file : options.unreadableFiles) {
            sectors.push_back(firstSectorOf(disk, file));
        }
        const fs::path rules = machine.path() / "failing-reads.conf";
        writeFileBytes(rules, failingReads(sectors));
        drive = "file=blkdebug:" + rules.string() + ":" + disk.string();
    }
    // timeout ends QEMU after the limit and kills it 5 seconds later if it is still there. With
    // -no-reboot a reset of the guest ends QEMU instead of starting DOS again. isa-debug-exit
    // turns a write to port F4h into QEMU's exit code.
    std::vector<std::string> qemu = {"timeout",
                                     "-k",
                                     "5",
                                     std::to_string(options.timeoutSeconds),
                                     "qemu-system-i386",
                                     "-m",
                                     std::to_string(options.memoryMegabytes),
                                     "-display",
                                     "none",
                                     "-no-reboot",
                                     "-monitor",
                                     "none",
                                     "-serial",
                                     "none",
                                     "-parallel",
                                     "none",
                                     "-rtc",
                                     "base=localtime",
                                     "-device",
                                     "isa-debug-exit,iobase=0xf4,iosize=0x04",
                                     "-boot",
                                     "c",
                                     "-drive",
                                     drive + ",format=raw,if=ide,index=0"};
    // Made absolute because QEMU runs in the machine directory, where a relative path would lead
    // elsewhere.
    if (!options.floppyImage.empty()) {
        qemu.push_back("-drive");
        qemu.push_back("file=" + fs::absolute(options.floppyImage).string() +
                       ",format=raw,if=floppy,index=0" +
                       (options.floppyWriteProtected ? ",readonly=on" : ""));
    }
    // The 30 extra seconds let timeout act first, so a hanging machine normally shows as exit code
    // 124.
    const ProgramOutcome run =
        runProgram({.argv = qemu,
                    .workingDirectory = machine.path().string(),
                    .limit = std::chrono::seconds(options.timeoutSeconds + 30)});
    std::string log = run.output + run.errors;
    // No exception here: the disk is still copied back, and the steps are judged by what they
    // left.
    if (run.exitCode != kPoweredOff) {
        log += "QEMU ended with exit code " + std::to_string(run.exitCode) +
               (run.exitCode == 124 ? " (its time limit)" : "") + ", not by POWEROFF.COM\n";
    }
    // Must come before runnerOutcome, which is given driveC and not the image.
    copyBack(disk, driveC, options);
    return runnerOutcome(driveC, steps, std::move(log));
}

// Adapts runInFreeDos to the call that takes DosBoxOptions. The share mode is captured by value
// because the function outlives this call. floppyWriteProtected and unreadableFiles are not passed
// on and keep their defaults; a test that needs them calls runInFreeDos itself.
DosMachine freeDosMachine(Share share) {
    return {share == Share::kStock ? "FreeDOS with stock SHARE" : "FreeDOS",
            [share](const fs::path& driveC, const std::vector<DosStep>& steps,
                    const DosBoxOptions& options) {
                return runInFreeDos(driveC, steps,
                                    {.currentDirectory = options.currentDirectory,
                                     .environment = options.environment,
                                     .memoryMegabytes = options.memoryMegabytes,
                                     .timeoutSeconds = options.timeoutSeconds,
                                     .floppyImage = options.floppyImage,
                                     .share = share});
            }};
}

}  // namespace zavi::testing
