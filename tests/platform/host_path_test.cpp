// DOS paths become host paths in one place; files are found whatever the
// letter case of their names, looking through directories only when a path
// is not there as given, and through the seam.
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/fake_platform.h"
#include "support/test_files.h"

namespace zavi {
namespace {

using testing::FakePlatform;
using testing::FileOperationKind;
using testing::namesIn;

TEST(HostPathTest, DosPathsBecomeHostPaths) {
    struct Case {
        std::string dos;
        std::string host;
    };
    const std::vector<Case> cases = {
        {"C:", "/"},
        {"C:\\", "/"},
        {"c:\\BBS\\WORK", "/BBS/WORK"},
        {"C:BBS", "/BBS"},  // no drive has a current directory here
        {"..\\work", "../work"},
        {"WORK\\ZAVI1.DAT", "WORK/ZAVI1.DAT"},
        {"/srv/bbs", "/srv/bbs"},
        {"\\BBS", "/BBS"},
        {"GR\x81\xE1"
         "E",
         "GR\xC3\xBC\xC3\x9F"
         "E"},  // code page 437 ü and ß become UTF-8
        {std::string("A\0B", 3), ""},
        {"1:\\X", "1:/X"},  // not a drive letter
    };
    FakePlatform platform;
    for (const Case& c : cases) {
        EXPECT_EQ(hostPath(platform, c.dos), c.host) << c.dos;
    }
}

TEST(HostPathTest, ADriveStartsWhereItsVariableSays) {
    FakePlatform platform;
    platform.env["ZAVI_DRIVE_C"] = "/srv/dos/c/";
    platform.env["ZAVI_DRIVE_E"] = "";
    EXPECT_EQ(hostPath(platform, "C:\\BBS\\WORK"), "/srv/dos/c/BBS/WORK");
    EXPECT_EQ(hostPath(platform, "c:bbs"), "/srv/dos/c/bbs");
    EXPECT_EQ(hostPath(platform, "C:"), "/srv/dos/c");
    EXPECT_EQ(hostPath(platform, "D:\\BBS"), "/BBS");  // unset: the root
    EXPECT_EQ(hostPath(platform, "E:\\BBS"), "/BBS");  // empty: the root
}

TEST(HostPathTest, HostPathsAreShownInCodePage437) {
    EXPECT_EQ(shownPath("/srv/h\xC3\xB3st"), "/srv/h\xA2st");
    EXPECT_EQ(shownPath("/srv/\xE2\x82\xAC"), "/srv/?");  // the euro sign has no place
    EXPECT_EQ(joinHostPath("", "SFDOORS.DAT"), "SFDOORS.DAT");
    EXPECT_EQ(joinHostPath("/", "ZAVI.CFG"), "/ZAVI.CFG");
    EXPECT_EQ(joinHostPath("../work", "ZAVI1.DAT"), "../work/ZAVI1.DAT");
}

TEST(HostPathTest, APathSplitsAtItsLastSlashAlone) {
    struct Case {
        std::string path;
        std::string directory;
        std::string name;
        std::string beside;  // ZAVI.CFG in the same directory
    };
    const std::vector<Case> cases = {
        {"/opt/bbs/zavi", "/opt/bbs", "zavi", "/opt/bbs/ZAVI.CFG"},
        {"/zavi", "/", "zavi", "/ZAVI.CFG"},
        {"zavi", ".", "zavi", "ZAVI.CFG"},
        {"bin/zavi", "bin", "zavi", "bin/ZAVI.CFG"},
        {"/opt/a.b\\zavi", "/opt", "a.b\\zavi", "/opt/ZAVI.CFG"},  // "\" is part of a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(hostDirectoryPart(c.path), c.directory);
        EXPECT_EQ(hostNamePart(c.path), c.name);
        EXPECT_EQ(hostPathBeside(c.path, "ZAVI.CFG"), c.beside);
    }
}

std::size_t countOf(const FakePlatform& platform, FileOperationKind kind) {
    return static_cast<std::size_t>(
        std::count_if(platform.fileOperations.begin(), platform.fileOperations.end(),
                      [&](const auto& operation) { return operation.kind == kind; }));
}

TEST(LetterCaseTest, APathThatIsThereAsGivenCostsOneOpen) {
    FakePlatform platform;
    platform.writeFile("work/ZAVI1.DAT", "9600 \r\n");
    ASSERT_TRUE(openForReading(platform, "work/ZAVI1.DAT"));
    ASSERT_TRUE(createForWriting(platform, "work/ZAVI1.DAT"));
    EXPECT_EQ(countOf(platform, FileOperationKind::kOpenRead), 1u);
    EXPECT_EQ(countOf(platform, FileOperationKind::kOpenWrite), 1u);
    EXPECT_EQ(countOf(platform, FileOperationKind::kList), 0u);
    EXPECT_EQ(countOf(platform, FileOperationKind::kStat), 0u);
}

TEST(LetterCaseTest, AFileNameInUpperCaseCostsOneOpenMoreAndNoListing) {
    FakePlatform platform;
    platform.writeFile("bin/ZAVI.CFG", "config");
    platform.writeFile("bin/Zavi.cfg", "another letter case, later in byte order");
    auto file = openForReading(platform, "bin/zavi.CFG");
    ASSERT_TRUE(file);
    char first = 0;
    EXPECT_EQ(file->readAt(0, &first, 1), 1u);
    EXPECT_EQ(first, 'c');
    EXPECT_EQ(countOf(platform, FileOperationKind::kOpenRead), 2u);
    EXPECT_EQ(countOf(platform, FileOperationKind::kList), 0u);

    // Only the file name is upper-cased: a directory in another case is
    // looked for as before.
    platform.writeFile("Work/SFUSERS.DAT", "users");
    EXPECT_TRUE(openForReading(platform, "work/sfusers.dat"));
    EXPECT_GT(countOf(platform, FileOperationKind::kList), 0u);
}

TEST(LetterCaseTest, OtherLetterCasesAreLookedForThroughTheSeam) {
    FakePlatform platform;
    platform.writeFile("Host/Work/sfusers.dat", "users");
    EXPECT_EQ(matchLetterCase(platform, "HOST/WORK/SFUSERS.DAT"), "Host/Work/sfusers.dat");
    EXPECT_EQ(matchLetterCase(platform, platform.path("HOST/work/new.dat")),
              platform.path("Host/Work/new.dat"));
    EXPECT_EQ(matchLetterCase(platform, "Host/Work/sfusers.dat"), std::nullopt);
    EXPECT_GT(countOf(platform, FileOperationKind::kList), 0u);

    // When the listing fails, nothing is found: the path stays as given.
    const auto firstListing = std::find_if(
        platform.fileOperations.begin(), platform.fileOperations.end(),
        [](const auto& operation) { return operation.kind == FileOperationKind::kList; });
    FakePlatform failing;
    failing.writeFile("Host/Work/sfusers.dat", "users");
    failing.failingOperation =
        static_cast<std::size_t>(firstListing - platform.fileOperations.begin()) + 1;
    EXPECT_EQ(matchLetterCase(failing, "HOST/WORK/SFUSERS.DAT"), std::nullopt);
}

// The whole of a file read through the seam.
std::string readAll(InputFile& file) {
    std::string content;
    char buffer[100];
    while (std::size_t got = file.readAt(content.size(), buffer, sizeof buffer).value_or(0)) {
        content.append(buffer, got);
    }
    return content;
}

// Files laid out below the double's root; a DOS path, made a host path as the
// programs make it, opened, created or appended to; the file that the
// operation lands in and what it holds afterwards (or what was read). The
// directory it lies in gains no other name: a file that exists under another
// letter case is that file.
TEST(LetterCaseTest, EachOperationFindsTheFileWhateverTheLetterCaseOfItsPath) {
    enum class Operation { kOpen, kCreate, kAppend };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // below the root, with bytes
        Operation operation;
        std::string dosPath;  // "<root>" stands for the double's root
        std::string written;  // by kCreate and kAppend
        std::string landsIn;  // below the root
        std::string holds;    // what was read, or what the file holds afterwards
    };
    const std::string grusse =
        "Gr\xC3\xBC\xC3\x9F"
        "e.txt";  // "Grüße.txt" in UTF-8
    const std::vector<Case> cases = {
        {"every component in another case",
         {{"Host/Work/SfWhosOn.dat", "records"}},
         Operation::kOpen,
         "HOST\\WORK\\SFWHOSON.DAT",
         "",
         "Host/Work/SfWhosOn.dat",
         "records"},
        {"an absolute path in another case",
         {{"Host/Work/SfWhosOn.dat", "records"}},
         Operation::kOpen,
         "<root>/host/work/sfwhoson.dat",
         "",
         "Host/Work/SfWhosOn.dat",
         "records"},
        {"an exact match wins, in lower case",
         {{"ZAVI.CFG", "upper"}, {"zavi.cfg", "lower"}, {"Zavi.Cfg", "mixed"}},
         Operation::kOpen,
         "zavi.cfg",
         "",
         "zavi.cfg",
         "lower"},
        {"an exact match wins, in upper case",
         {{"ZAVI.CFG", "upper"}, {"zavi.cfg", "lower"}, {"Zavi.Cfg", "mixed"}},
         Operation::kOpen,
         "ZAVI.CFG",
         "",
         "ZAVI.CFG",
         "upper"},
        {"the name in upper case before the other cases",
         {{"bin/ZAVI.CFG", "config"}, {"bin/Zavi.cfg", "another case, later in byte order"}},
         Operation::kOpen,
         "bin\\zavi.CFG",
         "",
         "bin/ZAVI.CFG",
         "config"},
        {"code page 437 names are UTF-8 on disk",
         {{grusse, "hello"}},
         Operation::kOpen,
         "GR\x81\xE1"
         "E.TXT",
         "",
         grusse,
         "hello"},
        {"creating a file that exists under another case rewrites it",
         {{"work/zavi1.dat", "old"}},
         Operation::kCreate,
         "WORK\\ZAVI1.DAT",
         "9600 \r\n",
         "work/zavi1.dat",
         "9600 \r\n"},
        {"a new file in the directory as found, under its name as given",
         {{"Display/keep", ""}},
         Operation::kCreate,
         "DISPLAY\\SFNOD1.BBS",
         "row\r\n",
         "Display/SFNOD1.BBS",
         "row\r\n"},
        {"appending to a file under another case extends it",
         {{"work/zavi.err", "first\r\n"}},
         Operation::kAppend,
         "WORK\\ZAVI.ERR",
         "second\r\n",
         "work/zavi.err",
         "first\r\nsecond\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform platform;
        std::set<std::string> names;  // in the directory the operation lands in
        const std::string directory = std::filesystem::path(c.landsIn).parent_path().string();
        for (const auto& [file, bytes] : c.files) {
            platform.writeFile(file, bytes);
        }
        std::string dosPath = c.dosPath;
        if (dosPath.starts_with("<root>")) {
            dosPath.replace(0, 6, platform.root().string());
        }
        const std::string path = hostPath(platform, dosPath);
        if (c.operation == Operation::kOpen) {
            std::unique_ptr<InputFile> file = openForReading(platform, path);
            ASSERT_TRUE(file);
            EXPECT_EQ(readAll(*file), c.holds);
        } else {
            std::unique_ptr<OutputFile> file = c.operation == Operation::kCreate
                                                   ? createForWriting(platform, path)
                                                   : openForAppending(platform, path);
            ASSERT_TRUE(file);
            ASSERT_TRUE(file->write(c.written));
            ASSERT_TRUE(file->close());
            EXPECT_EQ(platform.readFile(c.landsIn), c.holds);
        }
        std::set<std::string> expected;
        for (const auto& [file, bytes] : c.files) {
            if (std::filesystem::path(file).parent_path() == directory) {
                expected.insert(std::filesystem::path(file).filename().string());
            }
        }
        expected.insert(std::filesystem::path(c.landsIn).filename().string());
        EXPECT_EQ(namesIn(platform.root() / directory), expected);
    }
}

// A drive letter stands for the root: the real one, matched as any other
// path, with "." left out and ".." left to the system.
TEST(LetterCaseTest, DriveLettersStandForTheRoot) {
    FakePlatform platform;
    EXPECT_EQ(matchLetterCase(platform, hostPath(platform, "c:\\TMP")), "/tmp");
    EXPECT_EQ(matchLetterCase(platform, "/TMP/../tmp/./zavi-no-such-file"),
              "/tmp/../tmp/zavi-no-such-file");
}

TEST(LetterCaseTest, RenameReplacesTheTargetUnderItsOwnLetterCase) {
    FakePlatform platform;
    platform.writeFile("bbs/zavi.cfg", "old");
    platform.writeFile("bbs/ZAVI.NEW", "new");
    ASSERT_TRUE(renameFile(platform, "bbs/ZAVI.NEW", "BBS/ZAVI.CFG"));
    EXPECT_EQ(platform.readFile("bbs/zavi.cfg"), "new");
    EXPECT_FALSE(platform.exists("bbs/ZAVI.NEW"));
    ASSERT_TRUE(removeFile(platform, "BBS/ZAVI.CFG"));
    EXPECT_FALSE(platform.exists("bbs/zavi.cfg"));
}

}  // namespace
}  // namespace zavi
