// No litter: what a killed run left beside the result goes with the next run
// in that folder, but never a file that a live run holds; and a result name
// of any length is still replaced whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/file.h>
#include <unistd.h>

#include "file_test.h"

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
                               {"SHIM_CALLS", "linkat,renameat,rename,fsync,fchmod,fsetxattr"}};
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
