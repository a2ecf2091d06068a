// No litter: what a killed run left beside the result goes with the next run
// in that folder, but never a file that a live run holds; and a result name
// of any length is still replaced whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_test.h"
#include "fuse_mount.h"

namespace {

using namespace removal_tests;

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Killed at each call of its commit, then run again: the folder holds the
// source and the result, nothing else.
TEST(Litter, WhatAKilledRunLeftGoesWithTheNextRun) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
    TempFolder folder;
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(200, 60);
    writeFile(folder / "ddd.txt", lines.source);
    const std::filesystem::path result = folder / "ddd_new.txt";
    for (int call = 1;; ++call) {
        ASSERT_LT(call, 100) << "the run never ends";
        writeFile(result, "old\r\n");
        ChildOptions options;
        options.callShim = true;
        options.environment = {{"SHIM_AT", std::to_string(call)},
                               {"SHIM_CALLS", "linkat,renameat,renameat2,rename,fsync,fchmod,fsetxattr"}};
        ChildRun killed(folder / "ddd.txt", result, options);
        killed.wait();
        const bool done = !killed.killed();

        ChildRun next(folder / "ddd.txt", result, ChildOptions{});
        next.wait();
        ASSERT_TRUE(next.succeeded()) << next.errors();
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"ddd.txt", "ddd_new.txt"}))
            << "after a kill at call " << call;
        EXPECT_EQ(readFile(result), lines.result);
        if (done || HasFailure()) break;
    }
}

struct HeldCase {
    const char* name;
    const char* fileName;
    bool locked;  // held by a live run
    bool removed;
};

class LeftFile : public ::testing::TestWithParam<HeldCase> {};

TEST_P(LeftFile, GoesOnlyWhenNoOneHoldsItAndItIsTheRunsOwnKind) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", testing_support::sampleSource);
    const std::filesystem::path left = folder / GetParam().fileName;
    writeFile(left, "lines of a run\r\n");
    const int held = ::open(left.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    if (GetParam().locked) {
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }

    const testing_support::CommandOutcome outcome =
        testing_support::runTicked(folder / "ddd.txt", folder / "ddd_new.txt");
    ::close(held);

    ASSERT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(std::filesystem::exists(left), !GetParam().removed);
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), testing_support::sampleResult);
}

INSTANTIATE_TEST_SUITE_P(Files, LeftFile,
                         ::testing::Values(HeldCase{"StaleOne", ".udd~Ab3dE6gH", false, true},
                                           HeldCase{"OneALiveRunHolds", ".udd~Ab3dE6gH", true, false},
                                           HeldCase{"AnotherNameOfThatShape", ".udd~Ab3dE6gHi", false, false},
                                           HeldCase{"TheUsersOwnFile", "udd~Ab3dE6gH", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StandInCase {
    const char* name;
    bool inTemporaryFolder;  // the result's folder takes no new file: the lines wait in TMPDIR
};

class StandIn : public ::testing::TestWithParam<StandInCase> {};

// Where a file system has no files without a name (a FUSE mount), the
// lines' file is made under a name that goes at once. Killed at each call
// from its making to the name's removal, then run again: what it left goes,
// in the result's folder and in the temporary folder alike.
TEST_P(StandIn, LeftByAKilledRunGoesWithTheNextRunThere) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
    const bool temporary = GetParam().inTemporaryFolder;
    const std::string user = temporary ? removal_tests::ordinaryUser() : std::string();
    if (temporary && user.empty()) GTEST_SKIP() << "needs root and an ordinary user";
    TempFolder top;
    ::chmod(top.path().c_str(), 0755);
    const std::filesystem::path real = top / "real";
    const std::filesystem::path mirror = top / "mirror";
    removal_tests::FuseMount mount(real, mirror, "bindfs", "bindfs " + real.string() + " " + mirror.string());
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(200, 60);
    writeFile(top / "ddd.txt", lines.source);
    ::chmod((top / "ddd.txt").c_str(), 0644);
    // In place either way: the result has a second name, or (for the
    // ordinary user) a folder it may not add a file to.
    std::filesystem::path result = mirror / "ddd_new.txt";
    std::vector<std::string> stays{"ddd_new.txt", "second_name.txt"};
    if (temporary) {
        std::filesystem::create_directory(top / "results");
        result = top / "results" / "ddd_new.txt";
        stays.clear();
        ASSERT_TRUE(removal_tests::shell("chown " + user + " " + real.string()));
    }
    writeFile(result, "old\r\n");
    if (temporary) {
        ASSERT_TRUE(removal_tests::shell("chown " + user + " " + result.string()));
    } else {
        std::filesystem::create_hard_link(result, mirror / "second_name.txt");
    }
    ChildOptions plain;
    plain.user = user;
    if (temporary) plain.environment = {{"TMPDIR", mirror.string()}};

    for (int call = 1;; ++call) {
        ASSERT_LT(call, 100) << "the run never ends";
        writeFile(result, "old\r\n");
        ChildOptions options = plain;
        options.callShim = true;
        options.environment.push_back({"SHIM_AT", std::to_string(call)});
        options.environment.push_back({"SHIM_CALLS", "flock,unlinkat,unlink"});
        ChildRun killed(top / "ddd.txt", result, options);
        killed.wait();
        const bool done = !killed.killed();
        // A result cut short holds the source's first lines, which on FUSE
        // can't be told from the source: the next run would refuse it.
        writeFile(result, "old\r\n");

        ChildRun next(top / "ddd.txt", result, plain);
        next.wait();
        ASSERT_TRUE(next.succeeded()) << "after a kill at call " << call << ": " << next.errors();
        EXPECT_EQ(removal_tests::namesLeftIn(mirror), stays) << "after a kill at call " << call;
        EXPECT_EQ(readFile(result), lines.result);
        if (done || HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, StandIn,
                         ::testing::Values(StandInCase{"InTheResultsFolder", false},
                                           StandInCase{"InTheTemporaryFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name of 255 bytes, the most a name may have: the temporary file's name
// doesn't grow with it, so the result is still replaced whole, and a kill
// at any call leaves the old result or the new one.
TEST(LongName, IsReplacedWholeWhereverTheRunIsKilled) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
    TempFolder folder;
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(200, 60);
    const std::string oldResult = "H\r\n" + removal_tests::distinctRecords(400, 60, 'o', 5000);
    writeFile(folder / "ddd.txt", lines.source);
    const std::filesystem::path result = folder / std::string(255, 'r');
    for (int call = 1;; ++call) {
        ASSERT_LT(call, 1000) << "the run never ends";
        writeFile(result, oldResult);
        ChildOptions options;
        options.callShim = true;
        options.environment = {{"SHIM_AT", std::to_string(call)}};
        ChildRun run(folder / "ddd.txt", result, options);
        run.wait();
        const std::string now = readFile(result);
        EXPECT_TRUE(now == oldResult || now == lines.result)
            << "killed at call " << call << ": neither old nor new (" << now.size() << " bytes)";
        if (!run.killed()) {
            ASSERT_TRUE(run.succeeded()) << run.errors();
            break;
        }
        if (HasFailure()) break;
    }
}

}  // namespace
