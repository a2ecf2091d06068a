/*
 * Checks that when the sink fails partway through, filterSource throws a RunFailure of kind
 * WriteFailed and the sink keeps every byte it had accepted.
 */
#include "removal/filter/filter_source.h"

#include <gtest/gtest.h>

#include "removal/run_failure.h"
#include "support/memory_streams.h"

namespace {

using removal::FailureKind;
using removal::KeyTable;
using removal::RunFailure;

TEST(FilterSource, AWriteFailureKeepsEverythingThatFit) {
    testing_support::MemorySource source("H\r\nWP,1,a,b,c,\r\nWP,2,a,b,d,\r\n");
    testing_support::MemorySink sink(10);
    KeyTable keys;
    try {
        removal::UnwatchedProgress unwatched;
        static_cast<void>(removal::filterSource(source, sink, keys, unwatched, 0));
        FAIL() << "no failure raised";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::WriteFailed);
    }
    // Ten bytes: H\r\n is 3 and WP,1,a, is 7, so the kept record is cut in the middle of its line.
    EXPECT_EQ(sink.bytes(), "H\r\nWP,1,a,");
}

}  // namespace
