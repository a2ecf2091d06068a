// A run killed at any moment leaves the result as it was before the run or
// complete and new, never a mix: the run is killed at each system call that
// changes files (a preloaded shim counts them), and at random moments, on
// the system's temporary folder, a tmpfs and an ext4 image.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "file_test.h"
#include "loop_disk.h"

namespace {

using namespace removal_tests;

struct KillCase {
    const char* name;
    const char* disk;  // nullptr: the system's temporary folder
    bool oldResult;    // a larger old result to replace, else none
};

class KilledRun : public ::testing::TestWithParam<KillCase> {
protected:
    void SetUp() override {
        if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
        if (GetParam().disk != nullptr) {
            disk.emplace(folder.path(), GetParam().disk, 64);
            if (!disk->mounted()) GTEST_SKIP() << disk->whyNot();
        }
        resultFolder = disk ? disk->root() : folder.path();
        result = resultFolder / "ddd_new.txt";
    }

    // Puts the old result back (or none), and clears what a killed run left.
    void arrange(const std::string& source) {
        writeFile(folder / "ddd.txt", source);
        for (const auto& entry : std::filesystem::directory_iterator(resultFolder))
            if (entry.path().filename().string().starts_with(".udd~")) std::filesystem::remove(entry.path());
        std::filesystem::remove(result);
        if (GetParam().oldResult) writeFile(result, oldResult);
    }

    // What the result path holds: its bytes, or nothing.
    std::optional<std::string> resultNow() const {
        if (!std::filesystem::exists(result)) return std::nullopt;
        return readFile(result);
    }

    void expectOldOrNew(const std::string& expected, const std::string& when) const {
        const std::optional<std::string> now = resultNow();
        const std::optional<std::string> before =
            GetParam().oldResult ? std::optional<std::string>(oldResult) : std::nullopt;
        EXPECT_TRUE(now == before || now == expected)
            << when << ": the result is neither the old one nor the new one ("
            << (now ? std::to_string(now->size()) + " bytes" : std::string("absent")) << ")";
    }

    const std::string oldResult = "H\r\n" + removal_tests::distinctRecords(400, 60, 'o', 5000);
    TempFolder folder;
    std::optional<LoopDisk> disk;
    std::filesystem::path resultFolder;
    std::filesystem::path result;
};

TEST_P(KilledRun, AtEachSystemCallLeavesTheOldResultOrTheNewOne) {
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(200, 60);
    for (int call = 1;; ++call) {
        ASSERT_LT(call, 1000) << "the run never ends";
        arrange(lines.source);
        ChildOptions options;
        options.callShim = true;
        options.environment = {{"SHIM_AT", std::to_string(call)}};
        ChildRun run(folder / "ddd.txt", result, options);
        run.wait();
        if (run.succeeded()) {
            EXPECT_EQ(resultNow(), lines.result);
            break;
        }
        ASSERT_TRUE(run.killed()) << "call " << call << ": " << run.errors();
        expectOldOrNew(lines.result, "killed at call " + std::to_string(call));
        if (HasFailure()) break;
    }
    EXPECT_EQ(readFile(folder / "ddd.txt"), lines.source);
}

// Kills at moments drawn from a fixed seed, in a run long enough to be
// caught anywhere: whatever moment it was, the bytes tell old or new.
TEST_P(KilledRun, AtRandomMomentsLeavesTheOldResultOrTheNewOne) {
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(8000, 1000);
    std::mt19937 random(17);
    std::uniform_int_distribution<int> microseconds(0, 150000);
    for (int attempt = 0; attempt < 6 && !HasFailure(); ++attempt) {
        arrange(lines.source);
        ChildRun run(folder / "ddd.txt", result, ChildOptions{});
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        run.kill();
        run.wait();
        expectOldOrNew(lines.result, "killed at random, attempt " + std::to_string(attempt));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, KilledRun,
    ::testing::Values(KillCase{"TemporaryFolderOldResult", nullptr, true},
                      KillCase{"TemporaryFolderNewResult", nullptr, false},
                      KillCase{"TmpfsOldResult", "tmpfs", true}, KillCase{"TmpfsNewResult", "tmpfs", false},
                      KillCase{"Ext4OldResult", "ext4", true}, KillCase{"Ext4NewResult", "ext4", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
