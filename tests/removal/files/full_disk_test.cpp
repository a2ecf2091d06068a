// Full disks of every kind, as root and as an ordinary user (who can't use
// the blocks kept for root): after WriteFailed the result holds every whole
// line that fitted, and a larger old result is overwritten whenever emptying
// it first and writing would have fitted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "file_test.h"
#include "loop_disk.h"

namespace {

using namespace removal_tests;

constexpr std::uint64_t mebibyte = 1024 * 1024;

struct DiskCase {
    const char* name;
    const char* kind;
    unsigned megabytes;
    bool asRoot;
};

class FullDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override {
        if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
        disk.emplace(folder.path(), GetParam().kind, GetParam().megabytes);
        if (!disk->mounted()) GTEST_SKIP() << disk->whyNot();
        if (!GetParam().asRoot) {
            user = removal_tests::ordinaryUser();
            if (user.empty()) GTEST_SKIP() << "no ordinary user to run as";
        }
        ::chmod(folder.path().c_str(), 0755);
        result = disk->root() / "ddd_new.txt";
    }

    void writeSource(const std::string& bytes) {
        writeFile(folder / "ddd.txt", bytes);
        ::chmod((folder / "ddd.txt").c_str(), 0644);
    }
    // A file on the disk that the run's user owns.
    void writeOwned(const std::filesystem::path& path, const std::string& bytes) {
        writeFile(path, bytes);
        if (!user.empty()) removal_tests::shell("chown " + user + " " + path.string());
    }
    ChildRun& run() {
        ChildOptions options;
        options.user = user;
        child.emplace(folder / "ddd.txt", result, options);
        child->wait();
        return *child;
    }

    void expectASecondNameKeepsTheLinesThatFit(bool newFilesShareNoBlocks) {
        const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(10000, 1000);
        writeSource(lines.source);
        writeOwned(result, "H\r\n" + removal_tests::distinctRecords(1000, 1000, 'o'));
        const std::filesystem::path second = disk->root() / "second_name.txt";
        std::filesystem::create_hard_link(result, second);
        if (newFilesShareNoBlocks) {
            ASSERT_TRUE(removal_tests::shell("chattr +C " + disk->root().string()));
        }
        disk->fillLeaving(3 * mebibyte, user);

        ChildRun& done = run();

        EXPECT_TRUE(done.failed()) << done.errors();
        EXPECT_NE(done.errors().find("Итоговый файл не записывается"), std::string::npos) << done.errors();
        const std::string kept = readFile(result);
        EXPECT_GT(kept.size(), mebibyte) << "the lines that fitted were lost: " << done.errors();
        EXPECT_TRUE(removal_tests::isWholeLinesPrefix(kept, lines.result)) << kept.size() << " bytes";
        EXPECT_EQ(readFile(second), kept);
        EXPECT_EQ(readFile(folder / "ddd.txt"), lines.source);
    }

    TempFolder folder;
    std::optional<LoopDisk> disk;
    std::string user;
    std::filesystem::path result;
    std::optional<ChildRun> child;
};

TEST_P(FullDisk, KeepsEveryWholeLineThatFits) {
    // About 10 MB of result for a disk with 3 MiB left.
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(10000, 1000);
    writeSource(lines.source);
    disk->fillLeaving(3 * mebibyte, user);
    const std::uint64_t room = disk->room(user);
    ASSERT_GT(room, mebibyte) << "the disk could not be filled to leave room";

    ChildRun& done = run();

    EXPECT_TRUE(done.failed()) << done.errors();
    EXPECT_NE(done.errors().find("Итоговый файл не записывается"), std::string::npos) << done.errors();
    ASSERT_TRUE(std::filesystem::exists(result));
    const std::string kept = readFile(result);
    EXPECT_TRUE(removal_tests::isWholeLinesPrefix(kept, lines.result)) << kept.size() << " bytes";
    // What the file system needs for the file's own records takes a little
    // of the room (a few hundred KiB on ext4 as root, where the most is).
    EXPECT_GE(kept.size() + mebibyte / 2, room) << "fewer lines kept than the " << room << " bytes that a plain write fits";
    EXPECT_EQ(readFile(folder / "ddd.txt"), lines.source);
}

TEST_P(FullDisk, OverwritesALargerOldResultWhereEmptyingItWouldMakeRoom) {
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(3000, 1000);
    writeSource(lines.source);
    writeOwned(result, "H\r\n" + removal_tests::distinctRecords(6000, 1000, 'o'));
    disk->fillLeaving(mebibyte, user);

    ChildRun& done = run();

    EXPECT_TRUE(done.succeeded()) << done.errors();
    EXPECT_EQ(readFile(result), lines.result);
}

// A result with a second name is written in place: on a disk with less room
// than the new lines, every whole line that fits ends up under both names,
// never an emptied file.
TEST_P(FullDisk, AResultWithASecondNameKeepsTheLinesThatFit) { expectASecondNameKeepsTheLinesThatFit(false); }

// A disk with no room left at all and records of 10 kB: not one new line
// may fit beside the old result. A result with a second name then stays as
// it was under both names, and the text says so; where a header did fit,
// both names hold it and whole records. Never an emptied result.
TEST_P(FullDisk, AResultWithASecondNameWhereNoLineFitsIsNeverEmptied) {
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(3, 10000);
    writeSource(lines.source);
    const std::string old = "Old header\r\nWP,7,old,old,old,\r\n";
    writeOwned(result, old);
    const std::filesystem::path second = disk->root() / "second_name.txt";
    std::filesystem::create_hard_link(result, second);
    disk->fillLeaving(0, user);
    // The last blocks too, as the run's user: what a file system gives back
    // once a large file is closed (xfs's room kept past its end) goes to
    // small files.
    const std::string as = user.empty() ? std::string() : "runuser -u " + user + " -- ";
    removal_tests::shell(as + "sh -c 'cd " + disk->root().string() +
                         " && cat /dev/zero > rest 2>/dev/null; sync; i=0; "
                         "while [ $i -lt 4000 ] && head -c 4096 /dev/zero > rest$i 2>/dev/null; do i=$((i+1)); done'");

    ChildRun& done = run();

    const std::string kept = readFile(result);
    EXPECT_EQ(readFile(second), kept);
    if (done.succeeded()) {
        // Room kept back by the file system (xfs) took the lines after all.
        EXPECT_EQ(kept, lines.result);
    } else if (kept == old) {
        EXPECT_NE(done.errors().find("result: as before"), std::string::npos) << done.errors();
    } else {
        EXPECT_FALSE(kept.empty()) << "the old result was emptied: " << done.errors();
        EXPECT_TRUE(removal_tests::isWholeLinesPrefix(kept, lines.result)) << kept.size() << " bytes";
        EXPECT_NE(done.errors().find("result: whole lines"), std::string::npos) << done.errors();
    }
    EXPECT_EQ(readFile(folder / "ddd.txt"), lines.source);
}

// On btrfs a folder marked for no copy-on-write (chattr +C) gives new files
// that can't share blocks with an older result: the new lines are copied
// over the old ones, and cutting back to the last whole line that fitted
// rewrites a block on a disk that is full.
class UnsharedBlocks : public FullDisk {};

TEST_P(UnsharedBlocks, AResultWithASecondNameKeepsTheLinesThatFit) { expectASecondNameKeepsTheLinesThatFit(true); }

// The old result emptied for room, and then the source found changed at the
// end: the result can't be what it was, so it keeps the lines written and
// the text must not call it unchanged.
TEST_P(FullDisk, AnOldResultEmptiedForRoomIsNeverCalledUnchanged) {
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(3000, 1000);
    writeSource(lines.source);
    const std::string oldResult = "H\r\n" + removal_tests::distinctRecords(6000, 1000, 'o');
    writeOwned(result, oldResult);
    disk->fillLeaving(mebibyte, user);
    ChildOptions options;
    options.user = user;
    options.arguments = {"--pause-before-filter"};
    ChildRun changed(folder / "ddd.txt", result, options);
    ASSERT_TRUE(changed.waitForPause()) << changed.errors();
    // Another program touches the source: its time of change moves on.
    ASSERT_TRUE(removal_tests::shell("touch -d '+1 hour' " + (folder / "ddd.txt").string()));
    changed.resume();
    changed.wait();

    EXPECT_TRUE(changed.failed()) << changed.errors();
    EXPECT_NE(changed.errors().find("изменился во время работы"), std::string::npos) << changed.errors();
    const std::string kept = readFile(result);
    // Where root's reserved blocks made room, the old result was never emptied.
    if (kept == oldResult) {
        EXPECT_NE(changed.errors().find("result: as before"), std::string::npos) << changed.errors();
        return;
    }
    EXPECT_FALSE(kept.empty()) << "the old result was emptied and nothing took its place";
    EXPECT_TRUE(removal_tests::isWholeLinesPrefix(kept, lines.result)) << kept.size() << " bytes";
    EXPECT_NE(changed.errors().find("result: whole lines"), std::string::npos) << changed.errors();
    EXPECT_EQ(changed.errors().find("не изменён"), std::string::npos) << changed.errors();
}

// The disk filled while the old result still took its room: the rest of the
// lines wait until the source has been read, so a stop (Отмена) or a crash
// meanwhile finds the old result as it was, not emptied for lines that
// never came.
class FilledHalfway : public FullDisk {
protected:
    // A run paused at half its source, the disk full by then.
    ChildRun& startPausedAtHalf() {
        writeSource(lines.source);
        writeOwned(result, oldResult);
        disk->fillLeaving(mebibyte, user);
        ChildOptions options;
        options.user = user;
        options.arguments = {"--pause-at-half"};
        child.emplace(folder / "ddd.txt", result, options);
        EXPECT_TRUE(child->waitForPause()) << child->errors();
        struct statvfs space {};
        EXPECT_EQ(::statvfs(disk->root().c_str(), &space), 0);
        EXPECT_LT(space.f_bavail * space.f_frsize, mebibyte / 2) << "the disk had room left at half the source";
        return *child;
    }

    // About 6 MB of new lines, and an 8 MB old result that a disk with
    // 1 MiB left can lose for them.
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(6000, 1000);
    const std::string oldResult = "H\r\n" + removal_tests::distinctRecords(8000, 1000, 'o');
};

TEST_P(FilledHalfway, AStopKeepsTheOldResult) {
    ChildRun& paused = startPausedAtHalf();
    paused.stopAtPause();
    paused.wait();

    EXPECT_TRUE(paused.stoppedUntouched()) << paused.errors();
    EXPECT_TRUE(readFile(result) == oldResult) << readFile(result).size() << " bytes";
}

TEST_P(FilledHalfway, ACrashKeepsTheOldResult) {
    ChildRun& paused = startPausedAtHalf();
    paused.kill();
    paused.wait();

    EXPECT_TRUE(readFile(result) == oldResult) << readFile(result).size() << " bytes";
}

TEST_P(FilledHalfway, GoingOnMakesTheWholeResult) {
    ChildRun& paused = startPausedAtHalf();
    paused.resume();
    paused.wait();

    EXPECT_TRUE(paused.succeeded()) << paused.errors();
    EXPECT_TRUE(readFile(result) == lines.result) << readFile(result).size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Disks, UnsharedBlocks,
                         ::testing::Values(DiskCase{"BtrfsAsRoot", "btrfs", 256, true},
                                           DiskCase{"BtrfsAsUser", "btrfs", 256, false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Disks, FilledHalfway,
                         ::testing::Values(DiskCase{"TmpfsAsUser", "tmpfs", 16, false},
                                           DiskCase{"SmallExt4AsUser", "ext4", 16, false},
                                           DiskCase{"XfsAsUser", "xfs", 320, false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Disks, FullDisk,
    ::testing::Values(DiskCase{"TmpfsAsRoot", "tmpfs", 16, true}, DiskCase{"TmpfsAsUser", "tmpfs", 16, false},
                      DiskCase{"SmallExt4AsRoot", "ext4", 16, true}, DiskCase{"SmallExt4AsUser", "ext4", 16, false},
                      DiskCase{"LargeExt4AsRoot", "ext4", 512, true}, DiskCase{"LargeExt4AsUser", "ext4", 512, false},
                      DiskCase{"BtrfsAsRoot", "btrfs", 256, true}, DiskCase{"BtrfsAsUser", "btrfs", 256, false},
                      DiskCase{"XfsAsRoot", "xfs", 320, true}, DiskCase{"XfsAsUser", "xfs", 320, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
