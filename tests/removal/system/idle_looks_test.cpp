// The looks that decide whether another processor is idle, with the counts
// of runnable threads given: nothing here depends on the machine's load.
#include "removal/system/posix/idle_looks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LooksCase {
    const char* name;
    int usable;                 // processors the process may use
    std::vector<int> runnable;  // what each look counts, the caller included
    bool idle;
    int looksTaken;
};

class IdleLooks : public testing::TestWithParam<LooksCase> {};

TEST_P(IdleLooks, TheFirstLookThatFindsAProcessorFreeDecides) {
    const LooksCase& given = GetParam();
    std::size_t next = 0;
    int pauses = 0;
    const bool idle = removal::system::posix::anotherIdleAtSomeLook(
        given.usable, [&] { return next < given.runnable.size() ? given.runnable[next++] : 99; }, [&] { ++pauses; });
    EXPECT_EQ(idle, given.idle);
    EXPECT_EQ(static_cast<int>(next), given.looksTaken);
    EXPECT_EQ(pauses, given.looksTaken - 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, IdleLooks,
                         testing::Values(LooksCase{"QuietAtOnce", 2, {1}, true, 1},
                                         LooksCase{"AThreadForAMoment", 2, {2, 2, 1}, true, 3},
                                         LooksCase{"BusyAtEveryLook", 2, {2, 2, 2, 2, 2}, false, 5},
                                         LooksCase{"OneProcessorOnly", 1, {1, 1, 1, 1, 1}, false, 5},
                                         LooksCase{"FourWithTwoOthersRunning", 4, {3}, true, 1},
                                         LooksCase{"FourAllBusy", 4, {4, 5, 4, 4, 6}, false, 5},
                                         LooksCase{"CountUnknown", 2, {0}, false, 1}),
                         [](const testing::TestParamInfo<LooksCase>& info) { return std::string(info.param.name); });

}  // namespace
