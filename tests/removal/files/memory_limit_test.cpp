// A run in a process whose address space runs out, at every limit from
// what it has mapped when it starts up to a limit it finishes under: the
// old result is as it was, the new one whole, or its header and whole
// records, and what the run says matches what the result holds. Never an
// emptied result, never a crash.
#include <gtest/gtest.h>

#include "file_test.h"

namespace {

using namespace removal_tests;

struct LimitCase {
    const char* name;
    bool oldResult;
    bool secondName;  // the old result has another name: written in place
    int records;      // of 1000 bytes; a large source is read in two halves
};

class AddressSpaceRunsOut : public ::testing::TestWithParam<LimitCase> {};

TEST_P(AddressSpaceRunsOut, KeepsTheOldResultOrWholeLines) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory takes no address-space limit";
#endif
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    const LimitCase& param = GetParam();
    TempFolder folder;
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(param.records, 1000);
    const std::string old = "Old header\r\n" + removal_tests::distinctRecords(param.records + 20, 1000, 'o');
    const std::filesystem::path source = folder / "ddd.txt";
    const std::filesystem::path result = folder / "ddd_new.txt";
    const std::filesystem::path second = folder / "second_name.txt";
    writeFile(source, lines.source);

    bool finished = false;
    int outOfMemory = 0;
    constexpr unsigned stepKib = 512;
    for (unsigned headroom = 0; headroom <= 64 * 1024 && !finished; headroom += stepKib) {
        std::filesystem::remove(result);
        std::filesystem::remove(second);
        if (param.oldResult) writeFile(result, old);
        if (param.secondName) std::filesystem::create_hard_link(result, second);
        ChildOptions options;
        options.arguments = {"--memory-headroom", std::to_string(headroom)};
        ChildRun run(source, result, options);
        run.wait();
        const std::string when = "with " + std::to_string(headroom) + " KiB: ";
        const std::string said = run.errors();
        const bool exists = std::filesystem::exists(result);
        const std::string now = exists ? readFile(result) : std::string();
        EXPECT_EQ(readFile(source), lines.source) << when << "the source changed";
        if (param.secondName) {
            EXPECT_EQ(readFile(second), now) << when << "the names differ";
        }
        if (run.succeeded()) {
            EXPECT_EQ(now, lines.result) << when << "a success left " << now.size() << " bytes";
            finished = true;
            std::printf("%s: finished with %u KiB more\n", param.name, headroom);
            continue;
        }
        ASSERT_TRUE(run.outOfMemory() || run.failed()) << when << "the run crashed: " << said;
        if (run.outOfMemory()) ++outOfMemory;
        const bool asBefore = param.oldResult ? exists && now == old : !exists;
        const auto says = [&](const char* words) { return said.find(words) != std::string::npos; };
        if (says("as before") || says("none made")) {
            EXPECT_TRUE(asBefore) << when << said << " but the result holds " << now.size() << " bytes";
        } else {
            EXPECT_FALSE(now.empty()) << when << "the result was emptied: " << said;
            EXPECT_TRUE(removal_tests::isWholeLinesPrefix(now, lines.result))
                << when << said << " but the result holds " << now.size() << " bytes";
        }
    }
    EXPECT_TRUE(finished) << "no limit let the run finish";
    EXPECT_GT(outOfMemory, 0) << "memory never ran out: the limits were not tight";
}

INSTANTIATE_TEST_SUITE_P(Limits, AddressSpaceRunsOut,
                         ::testing::Values(LimitCase{"NoOldResult", false, false, 50},
                                           LimitCase{"OldResult", true, false, 50},
                                           LimitCase{"OldResultWithSecondName", true, true, 50},
                                           LimitCase{"LargeSourceInHalves", true, false, 9000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
