// The byte source: sequential reading through a buffer over positional
// reads, where a failed read is a failure and never moves what follows.
#include "platform/byte_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/memory_file.h"

namespace zavi {
namespace {

using testing::MemoryFile;

std::string numberedBytes(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>(i * 7 + i / 256));
    }
    return bytes;
}

TEST(ByteSourceTest, HandsOutEveryByteInOrderThroughItsBuffer) {
    const std::string content = numberedBytes(10000);
    auto file = std::make_unique<MemoryFile>(content);
    MemoryFile& memory = *file;
    ByteSource source = byteSourceFor(std::move(file));
    std::string read;
    for (int byte; (byte = nextByte(source)) >= 0;) {
        read.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(read, content);
    EXPECT_EQ(nextByte(source), kEndOfSource);
    EXPECT_LE(memory.reads, 5);  // three blocks and the end, not a read per byte
    EXPECT_EQ(nextByte(*std::make_unique<ByteSource>()), kEndOfSource);
}

// 800 records of 6 bytes (more than one buffer), read one after the other
// with a read error at byte k: record i is record i or a failure, whatever k is.
TEST(ByteSourceTest, AReadErrorNeverShiftsTheRecordsAfterIt) {
    constexpr std::size_t kRecord = 6;
    constexpr std::size_t kRecords = 800;
    const std::string content = numberedBytes(kRecord * kRecords);
    for (const int times : {-1, 1}) {
        for (std::size_t k = 0; k < content.size(); ++k) {
            auto file = std::make_unique<MemoryFile>(content);
            file->failReadsOfByte(k, times);
            ByteSource source = byteSourceFor(std::move(file));
            std::size_t failures = 0;
            for (std::size_t i = 0; i < kRecords; ++i) {
                char record[kRecord];
                const std::optional<std::size_t> got = readBytes(source, record, kRecord);
                if (!got) {
                    ++failures;
                    continue;
                }
                ASSERT_EQ(*got, kRecord) << "k " << k << " record " << i;
                ASSERT_EQ(std::string(record, kRecord), content.substr(i * kRecord, kRecord))
                    << "k " << k << " record " << i;
            }
            ASSERT_GE(failures, 1u) << "k " << k;
            if (times == 1) {
                EXPECT_EQ(failures, 1u) << "k " << k;
            }
        }
    }
}

TEST(ByteSourceTest, AWholeRecordAtAnOffsetTakesAsManyReadsAsTheFileNeeds) {
    const std::string content = numberedBytes(1000);
    MemoryFile file(content);
    char record[134];
    EXPECT_EQ(readFullyAt(file, 315, record, sizeof record), 134u);
    EXPECT_EQ(std::string(record, 134), content.substr(315, 134));
    EXPECT_EQ(file.reads, 1);
    EXPECT_EQ(readFullyAt(file, 945, record, sizeof record), 55u);  // cut short by the end
    EXPECT_EQ(readFullyAt(file, 2000, record, sizeof record), 0u);
    file.failReadsOfByte(400);
    EXPECT_FALSE(readFullyAt(file, 315, record, sizeof record));
}

}  // namespace
}  // namespace zavi
