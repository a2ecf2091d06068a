// Every crash point of runs of each kind, and at each the states a power cut
// may leave by the platform's rules (a POSIX file system's; on Windows what
// Windows documents, with the calls the seam makes to Windows recorded): the
// source keeps its bytes, the result is
// the old one or the complete new one (written in place: each block the old
// one's or the new one's; on a full disk: the old one emptied, or the whole
// lines that fitted where the run said so), and once the run has told its
// success, only the new one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "crash_explorer.h"

namespace crash_tests {
void PrintTo(const RunKind& kind, std::ostream* out) { *out << kind.name; }
}  // namespace crash_tests

namespace {

using crash_tests::Exploration;
using crash_tests::explore;
using crash_tests::RunKind;
using crash_tests::SkippedSync;

// States checked at each crash point at most; fewer where the build is slow
// (CRASH_STATES_PER_POINT).
std::uint64_t statesPerPoint() {
    const char* given = std::getenv("CRASH_STATES_PER_POINT");
    return given != nullptr ? std::strtoull(given, nullptr, 10) : 4000;
}

class CrashExplorer : public ::testing::TestWithParam<RunKind> {};

TEST_P(CrashExplorer, EveryStateAPowerCutLeavesKeepsThePromises) {
    const Exploration found = explore(GetParam(), SkippedSync::None, statesPerPoint());
    std::printf("%s: %llu crash points, %llu states checked, run ended in %s\n", GetParam().name,
                static_cast<unsigned long long>(found.points), static_cast<unsigned long long>(found.states),
                found.ending.c_str());
    EXPECT_EQ(found.broken, 0u) << found.firstBroken;
    EXPECT_GT(found.points, 5u);
    if (GetParam().inHalves) {
        EXPECT_TRUE(found.inHalves) << "the run never took the second half on a thread";
    }
}

const RunKind runKinds[] = {
    {"Replace", true, false, std::nullopt, false, -1},   {"NewResult", false, false, std::nullopt, false, -1},
    {"InPlace", true, true, std::nullopt, false, -1},    {"FullDiskHoldsLinesBack", true, false, 20000, false, -1},
    {"FullDiskInPlace", true, true, 20000, false, -1},   {"TwoThreads", true, false, std::nullopt, true, -1},
    {"Cancelled", true, false, std::nullopt, false, 15}, {"CancelledInPlace", true, true, std::nullopt, false, 15},
};

INSTANTIATE_TEST_SUITE_P(Runs, CrashExplorer, ::testing::ValuesIn(runKinds),
                         [](const ::testing::TestParamInfo<RunKind>& info) { return info.param.name; });

// The explorer itself can fail: a run that leaves out one of its syncs.
struct Forgotten {
    const char* name;
    SkippedSync sync;
    RunKind kind;
};

void PrintTo(const Forgotten& forgotten, std::ostream* out) { *out << forgotten.name; }

class ForgottenSync : public ::testing::TestWithParam<Forgotten> {};

TEST_P(ForgottenSync, IsFoundBroken) {
    const Exploration found = explore(GetParam().kind, GetParam().sync, statesPerPoint());
    std::printf("%s: %llu of %llu states broken, first: %s\n", GetParam().name,
                static_cast<unsigned long long>(found.broken), static_cast<unsigned long long>(found.states),
                found.firstBroken.c_str());
    EXPECT_GT(found.broken, 0u);
}

const Forgotten forgottenSyncs[] = {
    {"NewFileBeforeRename", SkippedSync::NewFileBeforeRename, runKinds[0]},
    {"FolderAfterRename", SkippedSync::FolderAfterRename, runKinds[0]},
    {"InPlaceResult", SkippedSync::InPlaceResult, runKinds[2]},
};

INSTANTIATE_TEST_SUITE_P(Syncs, ForgottenSync, ::testing::ValuesIn(forgottenSyncs),
                         [](const ::testing::TestParamInfo<Forgotten>& info) { return info.param.name; });

}  // namespace
