// Windows' reads of the system seam: sequential reads through the file
// pointer, reads at offsets (from other threads too) through a second
// handle, neither moving the other, writes at offsets in between, a writer
// still shut out.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "removal/system/system.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;
using testing_support::writeFile;
namespace seam = removal::system;

// Bytes that tell every offset apart.
std::string numberedBytes(std::size_t size) {
    // Appends decimal counters, each followed by a comma, until there are at least `size` bytes,
    // then cuts to `size`; for example, size 5 builds "0,1,2," and keeps "0,1,2".
    std::string bytes;
    for (std::size_t k = 0; bytes.size() < size; ++k) bytes += std::to_string(k) + ",";
    bytes.resize(size);
    return bytes;
}

// Reads through `readAt`, where a false return means success, then trims to the count actually
// read, so a read running past the end of the file comes back shorter.
std::string readAtOffset(const seam::File& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    EXPECT_FALSE(seam::current().readAt(file, offset, bytes.data(), size, got));
    bytes.resize(got);
    return bytes;
}

struct ReadingCase {
    const char* name;
    std::size_t block;        // sequential reads of this many bytes...
    std::size_t everyBlocks;  // ...with a read at an offset after every this many
    bool fromAnotherThread;   // ...and reads at offsets from a thread of their own meanwhile
};

class WindowsReads : public testing::TestWithParam<ReadingCase> {};

TEST_P(WindowsReads, SequentialReadsAndReadsAtOffsetsEachGetTheirOwnBytes) {
    const ReadingCase& given = GetParam();
    TempFolder folder;
    // 3 << 20 is 3 MiB, so every pattern below needs many sequential reads.
    const std::string content = numberedBytes(3 << 20);
    writeFile(folder / "source.txt", content);
    seam::File file;
    ASSERT_FALSE(seam::current().openForReading(folder / "source.txt", file));

    std::thread other;
    bool otherSawItsBytes = true;
    if (given.fromAnotherThread)
        other = std::thread([&] {
            // The step is 37 899 bytes, not a multiple of 4096. The walk goes backwards from the
            // last full 4096-byte window and stops once fewer than one step of bytes remain before
            // the offset.
            const std::uint64_t step = 37 * 1024 + 11;
            for (std::uint64_t offset = content.size() - 4096; offset >= step; offset -= step)
                otherSawItsBytes &= readAtOffset(file, offset, 4096) == content.substr(offset, 4096);
        });
    std::string sequential;
    std::vector<char> buffer(given.block);
    // `blocks` counts reads from 1; a read that returns zero bytes marks the end of the file.
    for (std::size_t blocks = 1;; ++blocks) {
        std::size_t got = 0;
        ASSERT_FALSE(seam::current().readSome(file, buffer.data(), buffer.size(), got));
        if (got == 0) break;
        sequential.append(buffer.data(), got);
        if (blocks % given.everyBlocks == 0) {
            // For example, block 3 gives offset 23 757. Near the end, both `readAt` and `substr`
            // stop at the file's end, so shorter strings still compare equal.
            const std::uint64_t offset = (blocks * 7919) % content.size();
            EXPECT_EQ(readAtOffset(file, offset, 1000), content.substr(offset, 1000));
        }
    }
    // The thread writes `otherSawItsBytes` without a lock, so it is read only after the join.
    if (other.joinable()) other.join();
    EXPECT_TRUE(otherSawItsBytes);
    // The comparison uses == inside EXPECT_TRUE, so a mismatch does not print two 3 MiB strings.
    EXPECT_TRUE(sequential == content) << "sequential reads lost their place";
}

INSTANTIATE_TEST_SUITE_P(Patterns, WindowsReads,
                         testing::Values(ReadingCase{"Sequential", 256 << 10, 1000000, false},
                                         ReadingCase{"OffsetAfterEveryBlock", 64 << 10, 1, false},
                                         ReadingCase{"OffsetNowAndThen", 100000, 3, false},
                                         ReadingCase{"OtherThreadMeanwhile", 4096, 50, true}),
                         [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST(WindowsReads, ReadsAfterWritesAtOffsetsGoOnFromTheirOwnPlace) {
    TempFolder folder;
    seam::File file;
    ASSERT_FALSE(seam::current().openForWriting(folder / "result.txt", file));
    std::size_t written = 0;
    ASSERT_FALSE(seam::current().writeAll(file, "0123456789", 10, written));
    // After this write at offset 20 the file pointer still sits at 10. The next `writeAll` lands
    // at 10 and leaves the pointer at 20, where `readSome` picks up the last ten bytes.
    ASSERT_FALSE(seam::current().writeAllAt(file, 20, "abcdefghij", 10, written));
    ASSERT_FALSE(seam::current().writeAll(file, "ABCDEFGHIJ", 10, written));  // at 10, after the first ten
    char buffer[16] = {};
    std::size_t got = 0;
    ASSERT_FALSE(seam::current().readSome(file, buffer, sizeof buffer, got));  // at 20
    EXPECT_EQ(std::string(buffer, got), "abcdefghij");
    EXPECT_EQ(readAtOffset(file, 0, 30), "0123456789ABCDEFGHIJabcdefghij");
}

TEST(WindowsReads, ReadsAtOffsetsLetNoWriterIn) {
    TempFolder folder;
    writeFile(folder / "source.txt", numberedBytes(100000));
    seam::File file;
    ASSERT_FALSE(seam::current().openForReading(folder / "source.txt", file));
    EXPECT_EQ(readAtOffset(file, 5000, 10), numberedBytes(100000).substr(5000, 10));
    // The open grants every kind of sharing, so a refusal can only come from how the seam's
    // handles share the file.
    const HANDLE writer = ::CreateFileW((folder / "source.txt").c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another program opened the source for writing";
    if (writer != INVALID_HANDLE_VALUE)
        ::CloseHandle(writer);
    else
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(WindowsReads, TheLookIntoTheCacheLeavesSequentialReadsWhereTheyWere) {
    TempFolder folder;
    writeFile(folder / "source.txt", numberedBytes(8 << 20));
    seam::File file;
    ASSERT_FALSE(seam::current().openForReading(folder / "source.txt", file));
    (void)seam::current().bytesInMemory(file, 8 << 20);  // its answer depends on the machine's speed
    char buffer[8] = {};
    std::size_t got = 0;
    ASSERT_FALSE(seam::current().readSome(file, buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), numberedBytes(8));
}

}  // namespace
