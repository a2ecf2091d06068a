// Moving the kept lines into the result on file systems that share blocks
// (copy on write): the whole blocks are shared, a last partial one that the
// file system refuses is copied, and the whole lines are still told right
// where one ends just across that border.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "loop_disk.h"
#include "removal/files/file_bytes.h"
#include "support/temp_folder.h"

namespace {

using removal_tests::LoopDisk;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace system = removal::system;

constexpr std::size_t block = 4096;

// Lines of 100 bytes, carriage return and line feed included.
std::string lines(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
    return bytes;
}

// Whether the file's first block is shared with another file.
bool firstBlockShared(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The map and room for one extent after it.
    alignas(fiemap) char buffer[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
    auto* const map = reinterpret_cast<fiemap*>(buffer);
    map->fm_length = block;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const bool shared = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1 &&
                        (map->fm_extents[0].fe_flags & FIEMAP_EXTENT_SHARED) != 0;
    ::close(fd);
    return shared;
}

struct ShareCase {
    const char* name;
    std::string lines;   // the temporary file's bytes
    std::uint64_t size;  // of them, to move
    std::string old;     // the result's before
    std::uint64_t wholeLinesMoved;
};

void PrintTo(const ShareCase& test, std::ostream* out) { *out << test.name; }

const std::string lineAcrossTheBorder = "H\r\n" + std::string(block - 4, 'x') + "\r\nab";

const ShareCase shareCases[] = {
    {"WholeBlocks", lines(2 * block / 100) + std::string(2 * block % 100 - 2, 'z') + "\r\n", 2 * block, "old",
     2 * block},
    {"PartialLastBlockAtTheEnd", lines(100), 10000, "old", 10000},
    {"PartialLastBlockOverALongerOld", lines(100), 10000, std::string(20000, 'o'), 10000},
    {"TornLineAfterTheLines", lines(100) + "torn", 10000, "old", 10000},
    {"LineFeedAloneAfterTheSharedBlocks", lineAcrossTheBorder, lineAcrossTheBorder.size(), std::string(20000, 'o'),
     block + 1},
    {"NoWholeLineAfterTheSharedBlocks", "H\r\n" + std::string(9000, 'x'), 9003, std::string(20000, 'o'), 3},
};

struct DiskKind {
    const char* name;
    const char* kind;
    unsigned megabytes;
};

void PrintTo(const DiskKind& disk, std::ostream* out) { *out << disk.name; }

const DiskKind sharingDisks[] = {{"Btrfs", "btrfs", 256}, {"Xfs", "xfs", 320}};

class SharedBlocks : public ::testing::TestWithParam<std::tuple<DiskKind, ShareCase>> {};

TEST_P(SharedBlocks, PutTheLinesOverTheResultsFirstBytes) {
    const auto& [disk, test] = GetParam();
    TempFolder folder;
    const LoopDisk mounted(folder.path(), disk.kind, disk.megabytes);
    if (!mounted.mounted()) GTEST_SKIP() << mounted.whyNot();
    writeFile(mounted.root() / "lines", test.lines);
    writeFile(mounted.root() / "result", test.old);
    system::File from;
    system::File to;
    ASSERT_FALSE(system::current().openForWriting(mounted.root() / "lines", from));
    ASSERT_FALSE(system::current().openForWriting(mounted.root() / "result", to));

    removal::MovedBytes moved;
    EXPECT_FALSE(removal::moveBytes(from, to, test.size, moved));

    EXPECT_EQ(moved.wholeLines, test.wholeLinesMoved);
    EXPECT_TRUE(firstBlockShared(mounted.root() / "result")) << "the bytes were copied, not shared";
    to.closeQuietly();
    from.closeQuietly();
    const std::string after = readFile(mounted.root() / "result");
    EXPECT_EQ(after.substr(0, test.size), test.lines.substr(0, test.size));
    if (test.old.size() > test.size) {
        EXPECT_EQ(after.substr(test.size), test.old.substr(test.size));
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, SharedBlocks,
                         ::testing::Combine(::testing::ValuesIn(sharingDisks), ::testing::ValuesIn(shareCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
