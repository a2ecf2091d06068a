// Memory of a filter run must not grow with the longest line: sources with
// one line far longer than the whole bound are generated as they are read
// and checked as they are written, never held, while every allocation of the
// process is counted. Its own executable, since it replaces operator new.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "removal/filter_run.h"
#include "removal/run_failure.h"

namespace {

// Atomic: a run may allocate on two threads at once.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t live = liveBytes += malloc_usable_size(block);
    for (std::size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);) {
    }
    return block;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    liveBytes -= malloc_usable_size(block);
    std::free(block);
}
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }

namespace {

using removal::FailureKind;

// Bytes described as pieces, each a unit repeated some times, produced in
// order on demand: a gigabyte costs no memory.
struct Piece {
    std::string unit;
    std::uint64_t repeats = 1;
};

class GeneratedBytes {
public:
    explicit GeneratedBytes(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

    // The bytes from `position` on, whatever has been produced in order.
    std::size_t at(std::uint64_t position, char* out, std::size_t capacity) const {
        std::size_t filled = 0;
        std::uint64_t pieceStart = 0;
        for (const Piece& piece : pieces_) {
            const std::uint64_t total = piece.unit.size() * piece.repeats;
            while (filled < capacity && position < pieceStart + total) {
                const std::size_t inUnit = (position - pieceStart) % piece.unit.size();
                const std::size_t taken = std::min(capacity - filled, piece.unit.size() - inUnit);
                std::memcpy(out + filled, piece.unit.data() + inUnit, taken);
                filled += taken;
                position += taken;
            }
            pieceStart += total;
        }
        return filled;
    }

    std::size_t next(char* out, std::size_t capacity) {
        std::size_t filled = 0;
        while (filled < capacity && piece_ < pieces_.size()) {
            const Piece& piece = pieces_[piece_];
            const std::uint64_t total = piece.unit.size() * piece.repeats;
            if (offset_ == total) {
                ++piece_;
                offset_ = 0;
                continue;
            }
            const std::size_t inUnit = offset_ % piece.unit.size();
            const std::size_t taken = std::min(capacity - filled, piece.unit.size() - inUnit);
            std::memcpy(out + filled, piece.unit.data() + inUnit, taken);
            filled += taken;
            offset_ += taken;
        }
        return filled;
    }

private:
    std::vector<Piece> pieces_;
    std::size_t piece_ = 0;
    std::uint64_t offset_ = 0;
};

// Readable at any offset too, as a file is: a run may take it in halves.
class GeneratedSource : public removal::BlockSource, public removal::RandomAccessSource {
public:
    explicit GeneratedSource(std::vector<Piece> pieces) : bytes_(std::move(pieces)) {}
    std::size_t readBlock(char* buffer, std::size_t capacity) override { return bytes_.next(buffer, capacity); }
    removal::RandomAccessSource* randomAccess() noexcept override { return this; }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t capacity) override {
        return bytes_.at(offset, buffer, capacity);
    }
    std::uint64_t size() const {
        std::uint64_t total = 0;
        for (char block[1 << 16]; const std::size_t got = bytes_.at(total, block, sizeof block);) total += got;
        return total;
    }

private:
    GeneratedBytes bytes_;
};

// Compares what is written with the expected bytes as they come.
class CheckingSink : public removal::ByteSink {
public:
    explicit CheckingSink(std::vector<Piece> expected) : expected_(std::move(expected)), scratch_(1 << 16) {}

    void writeAll(const char* data, std::size_t size) override {
        while (size > 0) {
            const std::size_t got = expected_.next(scratch_.data(), std::min(size, scratch_.size()));
            if (got == 0 || std::memcmp(scratch_.data(), data, got) != 0) {
                differs_ = true;
                return;
            }
            written_ += got;
            data += got;
            size -= got;
        }
    }
    // True when every expected byte came, and nothing else.
    bool complete() {
        char extra;
        return !differs_ && expected_.next(&extra, 1) == 0;
    }
    std::uint64_t written() const noexcept { return written_; }

private:
    GeneratedBytes expected_;
    std::vector<char> scratch_;
    bool differs_ = false;
    std::uint64_t written_ = 0;
};

// Far longer than the whole bound below: 96 MiB.
constexpr std::uint64_t longRepeats = (std::uint64_t{96} << 20) / 64;
const std::string filler(64, 'x');
const std::string lineFeeds = "NAME,LAT,LON,ALT,EXTRA,\n" + std::string(40, 'y');

struct LongLineCase {
    const char* name;
    std::vector<Piece> source;
    std::vector<Piece> result;
    std::optional<FailureKind> failure;
    int kept;
};

const LongLineCase longLineCases[] = {
    // A file with line feeds only is one header line under the reading rule.
    {"HeaderOfLineFeedsOnly", {{lineFeeds, longRepeats}}, {{lineFeeds, longRepeats}, {"\r\n"}}, std::nullopt, 0},
    {"DroppedLine", {{"H\r\n"}, {filler, longRepeats}, {"\r\nWP,1,a,b,c,\r\n"}}, {{"H\r\nWP,1,a,b,c,\r\n"}},
     std::nullopt, 1},
    {"KeptRecordStreams", {{"H\r\nWP,1,a,b,c,"}, {filler, longRepeats}, {"\r\nWP,2,a,b,c,\r\n"}},
     {{"H\r\nWP,1,a,b,c,"}, {filler, longRepeats}, {"\r\n"}}, std::nullopt, 1},
    {"DroppedDuplicate", {{"H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,"}, {filler, longRepeats}, {"\r\nWP,3,a,b,d,\r"}},
     {{"H\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\n"}}, std::nullopt, 2},
    {"CommaTooFarOut", {{"H\r\nWP,1,a,b,c,\r\nWP,"}, {filler, longRepeats}, {",a,b,c,\r\n"}},
     {{"H\r\nWP,1,a,b,c,\r\n"}}, FailureKind::PositionOverflow, 0},
    {"TooFewCommas", {{"H\r\nWP,1,a,b,c,\r\nWP,a,b"}, {filler, longRepeats}, {"\r\nWP,2,a,b,d,\r\n"}},
     {{"H\r\nWP,1,a,b,c,\r\n"}}, FailureKind::RecordTooFewFields, 0},
    // Short lines past the middle, then the long record: in halves, the
    // second half meets it and must not hold it.
    {"KeptRecordAfterManyShortLines",
     {{"H\r\n"}, {"WP,0,a,b,c,\r\n", longRepeats * 6}, {"WP,1,d,e,f,"}, {filler, longRepeats}, {"\r\n"}},
     {{"H\r\nWP,0,a,b,c,\r\nWP,1,d,e,f,"}, {filler, longRepeats}, {"\r\n"}}, std::nullopt, 2},
};

class MemoryBoundTest : public ::testing::TestWithParam<LongLineCase> {};

// On one thread, or with the source in two halves (forced, whatever the
// processors), where the second half holds its kept records in memory.
void expectBoundedRun(const LongLineCase& longLine, bool inHalves) {
    GeneratedSource source(longLine.source);
    CheckingSink sink(longLine.result);
    removal::FilterSettings settings;
    settings.halves = inHalves ? removal::HalvingPolicy{} : removal::HalvingPolicy::never();
    if (inHalves) settings.halves.from = 0;
    settings.halves.needsAnIdleProcessor = false;
    const std::uint64_t sourceSize = source.size();
    const std::size_t before = liveBytes;
    peakBytes = before;
    std::optional<FailureKind> failure;
    int kept = -1;
    {
        removal::KeyTable keys;
        removal::UnwatchedProgress unwatched;
        try {
            kept = removal::filterSource(source, sink, keys, unwatched, sourceSize, settings).kept;
        } catch (const removal::RunFailure& raised) {
            failure = raised.kind();
        }
    }
    const std::size_t peak = peakBytes - before;
    EXPECT_EQ(failure, longLine.failure);
    if (!longLine.failure) {
        EXPECT_EQ(kept, longLine.kept);
    }
    EXPECT_TRUE(sink.complete()) << "written " << sink.written();
    // The block, its marks, a line's deciding start, the write buffer and the
    // key table, twice over in halves, and the kept records of the second
    // half: a few MiB whatever the lines.
    EXPECT_LT(peak, std::size_t{16} << 20) << "peak " << peak;
}

TEST_P(MemoryBoundTest, AVeryLongLineTakesNoMoreMemoryThanAShortOne) { expectBoundedRun(GetParam(), false); }

TEST_P(MemoryBoundTest, NorInTwoHalves) { expectBoundedRun(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Sources, MemoryBoundTest, ::testing::ValuesIn(longLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryBound, TheReaderHoldsTheSameBuffersAfterAnyLine) {
    GeneratedSource source({{"H\r\n"}, {filler, longRepeats / 8}, {"\r\nWP,"}, {filler, longRepeats / 8}});
    removal::LineReader reader(source, 4096);
    removal::LineStart line;
    ASSERT_TRUE(reader.nextLine(line));  // the first block read: the marks exist from here
    const std::size_t held = reader.bufferBytes();
    std::uint64_t lines = 1;
    while (reader.nextLine(line)) {
        ++lines;
        if (!line.whole) reader.skipRest();
        EXPECT_EQ(reader.bufferBytes(), held);
    }
    EXPECT_EQ(lines, 3u);
    EXPECT_LT(held, std::size_t{128} << 10);  // a 4 KiB block, its marks and a line's start
}

}  // namespace
