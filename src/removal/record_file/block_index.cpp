/*
 * Marks a block's line ends and leading commas with whichever scanning method was chosen, and
 * keeps the table of methods that makes the choice. Each method is a markLines function with the
 * same signature. The plain one searches with memchr and walks bytes. The x86-64 ones each define
 * matches64() and storeCommas() in their own namespace and then include the shared marking body,
 * so that body is compiled once per method with that method's target attribute. The lookup
 * functions walk the table by method or by name, and cpuRuns filters it at run time. BlockIndex
 * takes its function from the table when it is built and calls it once per block.
 */
#include "removal/record_file/block_index.h"

#include <cstring>
#include <stdexcept>
#include <string>


#if defined(__x86_64__)
#include <immintrin.h>
// Only x86-64 builds get the wide rows; on any other target the table holds just the plain row.
#define REMOVAL_HAVE_X86_METHODS 1
#else
#define REMOVAL_HAVE_X86_METHODS 0
#endif

namespace removal {

namespace {

// The first five set bits of `commas`, as byte offsets; how many there were
// (at most five).
inline unsigned storeCommasOneByOne(std::uint64_t commas, std::uint8_t* at) noexcept {
    // Each pass takes the lowest set bit's position with count-trailing-zeros, then clears that
    // bit with commas &= commas - 1. For example, commas = 0b10100 stores 2, then 4, and returns
    // 2.
    unsigned found = 0;
    for (; found < format::commasNeeded && commas != 0; ++found, commas &= commas - 1)
        at[found] = static_cast<std::uint8_t>(__builtin_ctzll(commas));
    return found;
}

namespace plain {

// Line ends found by the C library (which has its own fast search on every
// CPU), commas byte by byte: the same marks as the wide methods, written
// apart from them, so that each checks the other in the tests.
std::size_t markLines(const char* data, std::size_t size, std::size_t lineStart, LineMark* marks) noexcept {
    std::size_t count = 0;
    // from and lineStart differ only by a line feed: from resumes right after the carriage return,
    // while lineStart also skips a following line feed.
    for (std::size_t from = 0; from < size;) {
        const void* found = std::memchr(data + from, format::carriageReturn, size - from);
        // No carriage return is left, so the bytes after the last one form an unfinished line,
        // which gets only the closing mark below.
        if (found == nullptr) break;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const std::size_t length = end - lineStart;
        // Only the first 64 bytes are searched for commas, which is all that the wide methods'
        // single 64-byte compare from lineStart sees.
        const std::size_t looked = length < 64 ? length : 64;
        LineMark& mark = marks[count++];
        mark.start = static_cast<std::uint32_t>(lineStart);
        mark.end = static_cast<std::uint32_t>(end);
        std::uint8_t commas = 0;
        // The loop stops at commasNeeded, so it never writes past commaAt.
        for (std::size_t at = 0; at < looked && commas < format::commasNeeded; ++at)
            if (data[lineStart + at] == format::fieldSeparator) mark.commaAt[commas++] = static_cast<std::uint8_t>(at);
        // A line over 64 bytes with fewer than commasNeeded commas in them may have more commas
        // further on, so its count is unknown. For example, a 100-byte line with three commas in
        // its first 64 bytes is unknown. A line of 64 bytes or fewer is always counted fully.
        mark.commaCount = commas < format::commasNeeded && length > 64 ? LineMark::commasUnknown : commas;
        lineStart = end + 1;
        // The bound keeps this read inside the block, so a line feed that falls in the next block
        // is not skipped here.
        if (lineStart < size && data[lineStart] == format::lineFeed) ++lineStart;
        from = end + 1;
    }
    // The closing mark comes after the counted ones: its end is the block's size and its commas
    // are unknown. The returned count leaves it out.
    marks[count].end = static_cast<std::uint32_t>(size);
    marks[count].commaCount = LineMark::commasUnknown;
    return count;
}

}  // namespace plain

#if REMOVAL_HAVE_X86_METHODS

// Every x86-64 CPU has SSE2: no target attribute needed.
namespace sse2 {

#define REMOVAL_METHOD_TARGET

// Bit i of the mask is set when data[i] equals the wanted byte.
inline std::uint64_t matches16(const char* data, __m128i wanted) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))));
}

// Bit i of the result stands for data[i], for i from 0 to 63. All 64 bytes are read whatever the
// block's size, which is why readPastEnd exists.
inline std::uint64_t matches64(const char* data, char wanted) noexcept {
    const __m128i repeated = _mm_set1_epi8(wanted);
    return matches16(data, repeated) | (matches16(data + 16, repeated) << 16) |
           (matches16(data + 32, repeated) << 32) | (matches16(data + 48, repeated) << 48);
}

inline unsigned storeCommas(std::uint64_t commas, std::uint8_t* at) noexcept { return storeCommasOneByOne(commas, at); }

#include "removal/record_file/mark_lines_body.inc"

#undef REMOVAL_METHOD_TARGET

}  // namespace sse2

namespace avx2 {

#define REMOVAL_METHOD_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

// The cast through uint32_t matters because a match in byte 31 makes the int negative, and
// widening it straight to 64 bits would set the upper 32 bits too.
REMOVAL_METHOD_TARGET inline std::uint64_t matches32(const char* data, __m256i wanted) noexcept {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, wanted)));
}

REMOVAL_METHOD_TARGET inline std::uint64_t matches64(const char* data, char wanted) noexcept {
    const __m256i repeated = _mm256_set1_epi8(wanted);
    return matches32(data, repeated) | (matches32(data + 32, repeated) << 32);
}

// The five lowest set bits without a loop: TZCNT of no bit gives 64, a
// value that the count tells to ignore.
REMOVAL_METHOD_TARGET inline unsigned storeCommas(std::uint64_t commas, std::uint8_t* at) noexcept {
    // The loop always runs commasNeeded times. For example, commas = 0b1010 packs the bytes 1, 3,
    // 64, 64, 64, and the returned 2 tells the caller to ignore the 64s.
    const auto found = static_cast<unsigned>(_mm_popcnt_u64(commas));
    std::uint64_t packed = 0;
    for (unsigned k = 0; k < format::commasNeeded; ++k) {
        packed |= _tzcnt_u64(commas) << (8 * k);
        commas = _blsr_u64(commas);
    }
    // On little-endian x86-64, byte k of packed lands in at[k].
    std::memcpy(at, &packed, format::commasNeeded);
    return found < format::commasNeeded ? found : static_cast<unsigned>(format::commasNeeded);
}

#include "removal/record_file/mark_lines_body.inc"

#undef REMOVAL_METHOD_TARGET

}  // namespace avx2

namespace avx512 {

#define REMOVAL_METHOD_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

REMOVAL_METHOD_TARGET inline std::uint64_t matches64(const char* data, char wanted) noexcept {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(data), _mm512_set1_epi8(wanted));
}

// Byte i holds i, so compressing this table by the comma mask yields the set bits' offsets in
// ascending order. alignas(64) meets the aligned load below.
alignas(64) constexpr std::uint8_t byteIndexes[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

// The offsets of all the commas packed together at once (VBMI2), of which
// the first five are kept.
REMOVAL_METHOD_TARGET inline unsigned storeCommas(std::uint64_t commas, std::uint8_t* at) noexcept {
    // The compress packs the selected bytes at the bottom and zeroes the rest. For example, bits 3
    // and 10 give 3, 10, 0, 0, 0, and the store mask 0x1F writes five bytes.
    const __m512i packed = _mm512_maskz_compress_epi8(commas, _mm512_load_si512(byteIndexes));
    _mm512_mask_storeu_epi8(at, 0x1F, packed);
    const auto found = static_cast<unsigned>(_mm_popcnt_u64(commas));
    return found < format::commasNeeded ? found : static_cast<unsigned>(format::commasNeeded);
}

#include "removal/record_file/mark_lines_body.inc"

#undef REMOVAL_METHOD_TARGET

}  // namespace avx512

#endif  // REMOVAL_HAVE_X86_METHODS

#if REMOVAL_HAVE_X86_METHODS
bool sse2Runs() noexcept { return true; }  // every x86-64 CPU
// These checks must list the same features as the avx2 target attribute, because the table lets a
// method run only when its check passes.
bool avx2Runs() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
bool avx512Runs() noexcept {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
#endif
bool plainRuns() noexcept { return true; }

// Every method built in, plain first and the widest last: adding a method is
// adding a row.
constexpr ScanImplementation implementations[] = {
    {ScanMethod::Plain, "plain", "nothing", plainRuns, plain::markLines},
#if REMOVAL_HAVE_X86_METHODS
    {ScanMethod::Sse2, "sse2", "sse2", sse2Runs, sse2::markLines},
    {ScanMethod::Avx2, "avx2", "avx2 bmi1 bmi2 popcnt", avx2Runs, avx2::markLines},
    {ScanMethod::Avx512, "avx512", "avx512f avx512bw avx512vbmi2 bmi1 bmi2 popcnt", avx512Runs, avx512::markLines},
#endif
};

}  // namespace

std::span<const ScanImplementation> scanImplementations() noexcept { return implementations; }

const ScanImplementation* implementationOf(ScanMethod method) noexcept {
    for (const ScanImplementation& row : implementations)
        if (row.method == method) return &row;
    return nullptr;
}

// The match is exact and case-sensitive; for example, "avx2" finds the Avx2 row.
const ScanImplementation* implementationNamed(std::string_view name) noexcept {
    for (const ScanImplementation& row : implementations)
        if (name == row.name) return &row;
    return nullptr;
}

bool cpuRuns(ScanMethod method) noexcept {
    const ScanImplementation* row = implementationOf(method);
    return row != nullptr && row->cpuRuns();
}

std::vector<ScanMethod> supportedScanMethods() {
    std::vector<ScanMethod> methods;
    for (const ScanImplementation& row : implementations)
        if (row.cpuRuns()) methods.push_back(row.method);
    return methods;
}

ScanMethod bestScanMethod() noexcept {
    // The lambda runs once, on the first call. Rows go from narrow to wide, so the last row this
    // CPU runs wins; for example, a CPU with AVX2 but no AVX-512 ends at Avx2.
    static const ScanMethod best = [] {
        ScanMethod widest = ScanMethod::Plain;
        for (const ScanImplementation& row : implementations)
            if (row.cpuRuns()) widest = row.method;
        return widest;
    }();
    return best;
}

const char* scanMethodName(ScanMethod method) noexcept {
    const ScanImplementation* row = implementationOf(method);
    // A method without a row still gets a printable name.
    return row != nullptr ? row->name : "?";
}

namespace {

// An unknown method or one this CPU lacks is refused here, at construction, so that mark() can
// stay noexcept.
MarkLines markLinesFor(ScanMethod method) {
    const ScanImplementation* row = implementationOf(method);
    if (row == nullptr) throw std::invalid_argument("this build has no such scanning method");
    if (!row->cpuRuns())
        throw std::invalid_argument(std::string("the scanning method ") + row->name + " needs " + row->needs +
                                    ", which this processor lacks");
    return row->markLines;
}

}  // namespace

// A block of maxBlockSize carriage returns yields one mark each, plus the closing mark, hence
// maxBlockSize + 1 marks.
BlockIndex::BlockIndex(std::size_t maxBlockSize, ScanMethod method)
    : markLines_(markLinesFor(method)),
      capacity_(maxBlockSize + 1),
      marks_(new LineMark[capacity_]) {}

void BlockIndex::mark(const char* data, std::size_t size, std::size_t firstLineStart) noexcept {
    // This replaces the previous block's marks. count_ leaves out the closing mark, which stays at
    // index count_.
    count_ = markLines_(data, size, firstLineStart, marks_.get());
}

}  // namespace removal
