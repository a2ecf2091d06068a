#pragma once

// Lists, once per block, where the block's lines end and where each line's
// first five commas stand, so that the per-line path only reads the list.
// The marking comes in several methods that give the same list: a plain one
// that every CPU runs and, on x86-64, versions that look at 16, 32 or 64 bytes
// at a time. The widest that the CPU has is picked once per run; the tests and
// fuzzers run every one that the CPU has.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "removal/record_file/record_format.h"

namespace removal {

enum class ScanMethod { Plain, Sse2, Avx2, Avx512 };

struct LineMark;
using MarkLines = std::size_t (*)(const char* data, std::size_t size, std::size_t firstLineStart,
                                  LineMark* marks) noexcept;

// One row of the table of scanning methods.
struct ScanImplementation {
    ScanMethod method;
    const char* name;         // "plain", "sse2", "avx2", "avx512"
    const char* needs;        // the instruction-set extensions it needs, in words
    bool (*cpuRuns)() noexcept;
    MarkLines markLines;
};

// Every method built in, whether or not this CPU runs it: plain first, the
// widest last. Tests and the benchmark loop over it.
std::span<const ScanImplementation> scanImplementations() noexcept;
// The row of a method, or of a name; null when this build has none.
const ScanImplementation* implementationOf(ScanMethod method) noexcept;
const ScanImplementation* implementationNamed(std::string_view name) noexcept;
bool cpuRuns(ScanMethod method) noexcept;
// The built methods that this CPU runs, plain first, the widest last.
std::vector<ScanMethod> supportedScanMethods();
// The widest method that this CPU runs, found once.
ScanMethod bestScanMethod() noexcept;
const char* scanMethodName(ScanMethod method) noexcept;

// One line that ends in the block: where its carriage return stands and,
// when they lie in the line's first 64 bytes, its first commas.
struct LineMark {
    // Set in commaCount when the line is longer than 64 bytes and has fewer
    // than five commas there: its commas must be looked for in the line.
    static constexpr std::uint8_t commasUnknown = 0xFF;

    std::uint32_t start;        // index of the line's first byte in the block
    std::uint32_t end;          // index of the carriage return in the block
    std::uint8_t commaCount;    // 0 to commasNeeded, or commasUnknown
    std::uint8_t commaAt[format::commasNeeded];    // the first commaCount, from the line's start
};

class BlockIndex {
public:
    // Blocks hold at most maxBlockSize bytes. A method that this processor
    // can't run is refused (std::invalid_argument), never silently replaced.
    BlockIndex(std::size_t maxBlockSize, ScanMethod method);

    // Bytes past a block that the marking may read (and ignore).
    static constexpr std::size_t readPastEnd = 64;

    // Marks the first `size` bytes of `data`, in which a line starts at
    // `firstLineStart` (or the block continues a line, when the marks of its
    // first line are not used). `data` must be readable for readPastEnd bytes
    // after `size`.
    void mark(const char* data, std::size_t size, std::size_t firstLineStart) noexcept;

    // The marks in order of their carriage returns, then one whose end is
    // the block's size. The first mark's start is firstLineStart.
    const LineMark& operator[](std::size_t number) const noexcept { return marks_[number]; }
    std::size_t count() const noexcept { return count_; }

    // The memory the marks take.
    std::size_t bufferBytes() const noexcept { return capacity_ * sizeof(LineMark); }

private:
    MarkLines markLines_;
    std::size_t capacity_;
    // Left uninitialised: a block of short lines touches what it needs.
    std::unique_ptr<LineMark[]> marks_;
    std::size_t count_ = 0;
};

}  // namespace removal
