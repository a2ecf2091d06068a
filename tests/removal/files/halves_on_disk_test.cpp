// A source on a disk taken in two halves, through the system's real reads
// (sequential ones and ones at offsets from the second thread), comes out as
// on one thread. Whether the machine is idle and the bytes are cached is not
// asked: that depends on the machine.
#include <gtest/gtest.h>

#include <string>

#include "removal/filter_run.h"
#include "support/temp_folder.h"

namespace {

using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

// Records of `keys` keys, each line `repeat` times over, some of them padded:
// a few MiB, so that the halves' stretches and the reads' blocks meet lines
// anywhere.
std::string recordsSource(int lines, int keys) {
    std::string source = "HEADER,a,b,c,d,\r\n";
    for (int k = 0; k < lines; ++k) {
        const int key = (k * 7919) % keys;
        source += "WP,line" + std::to_string(k) + ",";
        source += k % 13 == 0 ? "  " + std::to_string(key) + " " : std::to_string(key);
        source += ",x" + std::to_string(key % 17) + ",y,tail of the line " + std::to_string(k) + "\r\n";
        if (k % 10 == 0) source += "a line that is no record\r\n";
    }
    return source;
}

removal::FilterOutcome runOn(const std::filesystem::path& source, const std::filesystem::path& result,
                             const removal::FilterSettings& settings) {
    removal::FilterRun run(settings);
    run.openSource(source);
    run.createResult(result);
    removal::UnwatchedProgress unwatched;
    return run.filterRecords(unwatched);
}

struct HalvesCase {
    const char* name;
    int lines;
    int keys;
    std::uint64_t stretch;
};

class HalvesOnDisk : public testing::TestWithParam<HalvesCase> {};

TEST_P(HalvesOnDisk, TakesASourceInHalvesWithTheResultOfOneThread) {
    const HalvesCase& given = GetParam();
    TempFolder folder;
    writeFile(folder / "source.txt", recordsSource(given.lines, given.keys));

    removal::FilterSettings oneThread;
    oneThread.halves = removal::HalvingPolicy::never();
    const removal::FilterOutcome one = runOn(folder / "source.txt", folder / "one.txt", oneThread);
    ASSERT_FALSE(one.inHalves);

    removal::FilterSettings halves;
    halves.halves.from = 1;
    halves.halves.needsAnIdleProcessor = false;
    halves.halves.needsBytesInMemory = false;
    halves.halves.stretch = given.stretch;
    halves.sizes.readBlock = 64 << 10;
    const removal::FilterOutcome two = runOn(folder / "source.txt", folder / "two.txt", halves);
    EXPECT_TRUE(two.inHalves);
    EXPECT_EQ(two.kept, one.kept);
    EXPECT_EQ(readFile(folder / "two.txt"), readFile(folder / "one.txt"));
}

INSTANTIATE_TEST_SUITE_P(Sources, HalvesOnDisk,
                         testing::Values(HalvesCase{"FewKeysShortStretches", 60000, 50, 100 << 10},
                                         HalvesCase{"ManyKeysLongStretches", 60000, 9000, 2 << 20}),
                         [](const testing::TestParamInfo<HalvesCase>& info) { return std::string(info.param.name); });

}  // namespace
