// DOS paths become host paths in one place; files are found whatever the
// letter case of their names, looking through directories only when a path
// is not there as given, and through the seam.
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/fake_platform.h"

namespace zavi {
namespace {

using testing::FakePlatform;
using testing::FileOperationKind;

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

TEST(LetterCaseTest, ANewFileIsCreatedInTheDirectoryAsFoundUnderItsNameAsGiven) {
    FakePlatform platform;
    platform.writeFile("Display/keep", "");
    platform.writeFile("work/zavi.err", "first\r\n");
    auto bulletin = createForWriting(platform, "DISPLAY/SFNOD1.BBS");
    ASSERT_TRUE(bulletin);
    ASSERT_TRUE(bulletin->close());
    EXPECT_TRUE(platform.exists("Display/SFNOD1.BBS"));
    auto log = openForAppending(platform, "WORK/ZAVI.ERR");
    ASSERT_TRUE(log);
    log->write("second\r\n");
    ASSERT_TRUE(log->close());
    EXPECT_EQ(platform.readFile("work/zavi.err"), "first\r\nsecond\r\n");
    EXPECT_FALSE(platform.exists("work/ZAVI.ERR"));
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
