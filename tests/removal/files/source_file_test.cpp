#include "removal/files/source_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <string>

#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;
using testing_support::writeFile;

TEST(SourceFile, TellsWhetherItsBytesAreInMemory) {
    // Two threads read a source only from memory: never from a device where
    // two streams of reads would make each other wait.
    TempFolder folder;
    struct statfs where {};
    ASSERT_EQ(::statfs(folder.path().c_str(), &where), 0);
    // FUSE and network file systems may drop a file's cached bytes on open,
    // and rightly count them as not at hand: only local disks are asked.
    const bool localDisk = where.f_type == EXT4_SUPER_MAGIC || where.f_type == BTRFS_SUPER_MAGIC ||
                           where.f_type == XFS_SUPER_MAGIC || where.f_type == OVERLAYFS_SUPER_MAGIC ||
                           where.f_type == TMPFS_MAGIC;
    if (!localDisk) GTEST_SKIP() << "TMPDIR is not on a local disk";
    writeFile(folder / "big.txt", std::string(std::size_t{4} << 20, 'x'));
    removal::SourceFile source;
    source.open(folder / "big.txt");
    EXPECT_TRUE(source.bytesInMemory()) << "just written";
    if (where.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a tmpfs file is always in memory";
    // Out of the cache: written to the disk, then dropped. The kernel may
    // keep pages that it still holds in its per-processor batches, so the
    // dropping is asked for again until it has taken.
    bool inMemory = true;
    for (int attempt = 0; attempt < 100 && inMemory; ++attempt) {
        if (attempt > 0) ::usleep(20000);
        ASSERT_EQ(::fdatasync(static_cast<int>(source.file().handle())), 0);
        ASSERT_EQ(::posix_fadvise(static_cast<int>(source.file().handle()), 0, 0, POSIX_FADV_DONTNEED), 0);
        inMemory = source.bytesInMemory();
    }
    EXPECT_FALSE(inMemory);
}

}  // namespace
