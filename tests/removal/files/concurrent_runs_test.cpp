// Two runs at once don't mix: a run holds its source shared and its result
// exclusively, and replaces the result whole, so that no run reports success
// for a result that holds the other run's lines, even through a FUSE alias
// where locks don't cross.
#include <gtest/gtest.h>

#include <memory>

#include "file_test.h"
#include "fuse_mount.h"

namespace {

using namespace removal_tests;

const ChildOptions pausing{{"--pause-before-create", "--pause-before-filter"}, {}, false, ""};

// X -> Y beside Y -> X: each run's source is the other's result. Both open
// their sources, then both try to create their results, then both filter.
TEST(ConcurrentRuns, CrossedRunsNeverReportAResultOfTheOthersLines) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    TempFolder folder;
    const removal_tests::SourceAndResult x = removal_tests::withDuplicates(50, 40, 'x');
    const removal_tests::SourceAndResult y = removal_tests::withDuplicates(70, 40, 'y', 100);
    writeFile(folder / "x.txt", x.source);
    writeFile(folder / "y.txt", y.source);

    ChildRun first(folder / "x.txt", folder / "y.txt", pausing);
    ASSERT_TRUE(first.waitForPause());
    ChildRun second(folder / "y.txt", folder / "x.txt", pausing);
    ASSERT_TRUE(second.waitForPause());
    first.resume();
    const bool firstCreated = first.waitForPause();
    second.resume();
    const bool secondCreated = second.waitForPause();
    first.resume();
    first.wait();
    second.resume();
    second.wait();

    EXPECT_FALSE(firstCreated && secondCreated) << "both runs took a result that the other reads";
    EXPECT_FALSE(first.succeeded() && second.succeeded());
    // A run that reports success wrote what its own source held.
    if (first.succeeded()) {
        EXPECT_EQ(readFile(folder / "y.txt"), x.result);
    }
    if (second.succeeded()) {
        EXPECT_EQ(readFile(folder / "x.txt"), y.result);
    }
    if (!first.succeeded()) {
        EXPECT_NE(first.errors().find("занят другой программой"), std::string::npos) << first.errors();
    }
}

// The second run starts while the first puts its result in place (stopped
// just before its rename), and goes on once the first has ended: it must
// not read the first run's old result as its source then write the first
// run's source, a pair of results that no order of the two runs gives.
TEST(ConcurrentRuns, ARunStartingDuringTheOthersRenameIsRefused) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
    TempFolder folder;
    const removal_tests::SourceAndResult x = removal_tests::withDuplicates(50, 40, 'x');
    const removal_tests::SourceAndResult y = removal_tests::withDuplicates(70, 40, 'y', 100);
    writeFile(folder / "x.txt", x.source);
    writeFile(folder / "y.txt", y.source);

    ChildOptions stopAtRename;
    stopAtRename.callShim = true;
    stopAtRename.environment = {{"SHIM_AT", "1"}, {"SHIM_ACTION", "stop"}, {"SHIM_CALLS", "rename,renameat"}};
    ChildRun first(folder / "x.txt", folder / "y.txt", stopAtRename);
    first.wait();
    ASSERT_TRUE(first.stopped()) << first.errors();
    ChildRun second(folder / "y.txt", folder / "x.txt", pausing);
    const bool secondOpened = second.waitForPause();
    first.continueStopped();
    first.wait();
    ASSERT_TRUE(first.succeeded()) << first.errors();
    if (secondOpened) {
        second.resume();
        if (second.waitForPause()) second.resume();
    }
    second.wait();

    EXPECT_EQ(readFile(folder / "y.txt"), x.result);
    EXPECT_FALSE(second.succeeded()) << "both runs succeeded; x.txt now holds what the old y.txt gave";
    EXPECT_EQ(readFile(folder / "x.txt"), x.source);
    EXPECT_NE(second.errors().find("занят другой программой"), std::string::npos) << second.errors();
}

// The same result through its own folder and through a bindfs mirror of it,
// where the lock of the one is not seen by the other: the first run is held
// at its second positioned write (in the middle of a copy in place, where a
// run copies in place), the second runs to its end, then the first goes on.
TEST(ConcurrentRuns, TwoRunsThroughAnAliasLeaveOneWholeResult) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    TempFolder folder;
    const std::filesystem::path real = folder / "real";
    const std::filesystem::path mirror = folder / "mirror";
    removal_tests::FuseMount mount(real, mirror, "bindfs", "bindfs " + real.string() + " " + mirror.string());
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    // Results of several MiB, so that a copy takes several writes.
    const removal_tests::SourceAndResult a = removal_tests::withDuplicates(4000, 1000, 'a');
    const removal_tests::SourceAndResult b = removal_tests::withDuplicates(3000, 1000, 'b', 20000);
    writeFile(folder / "a.txt", a.source);
    writeFile(folder / "b.txt", b.source);
    writeFile(real / "ddd_new.txt", "old\r\n");

    ChildOptions held;
    held.callShim = true;
    held.environment = {{"SHIM_CALLS", "pwrite,pwrite64"}, {"SHIM_AT", "2"}, {"SHIM_ACTION", "stop"}};
    ChildRun first(folder / "a.txt", real / "ddd_new.txt", held);
    first.wait();
    ChildRun second(folder / "b.txt", mirror / "ddd_new.txt", ChildOptions{});
    second.wait();
    const bool firstWasHeld = first.stopped();
    if (firstWasHeld) {
        first.continueStopped();
        first.wait();
    }

    const std::string result = readFile(real / "ddd_new.txt");
    EXPECT_TRUE(result == a.result || result == b.result) << "the runs spliced one result: " << result.size() << " bytes";
    // The run that ended last and said it succeeded left its own lines.
    ChildRun& last = firstWasHeld ? first : second;
    if (last.succeeded()) {
        EXPECT_EQ(result, firstWasHeld ? a.result : b.result);
    }
}

}  // namespace
