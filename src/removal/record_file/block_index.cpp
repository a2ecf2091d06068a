#include "removal/record_file/block_index.h"

#include <cstring>


#if defined(__x86_64__)
#include <immintrin.h>
#define REMOVAL_HAVE_X86_METHODS 1
#else
#define REMOVAL_HAVE_X86_METHODS 0
#endif

namespace removal {

namespace {

// The first five set bits of `commas`, as byte offsets; how many there were
// (at most five).
inline unsigned storeCommasOneByOne(std::uint64_t commas, std::uint8_t* at) noexcept {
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
    for (std::size_t from = 0; from < size;) {
        const void* found = std::memchr(data + from, format::carriageReturn, size - from);
        if (found == nullptr) break;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const std::size_t length = end - lineStart;
        const std::size_t looked = length < 64 ? length : 64;
        LineMark& mark = marks[count++];
        mark.start = static_cast<std::uint32_t>(lineStart);
        mark.end = static_cast<std::uint32_t>(end);
        std::uint8_t commas = 0;
        for (std::size_t at = 0; at < looked && commas < format::commasNeeded; ++at)
            if (data[lineStart + at] == format::fieldSeparator) mark.commaAt[commas++] = static_cast<std::uint8_t>(at);
        mark.commaCount = commas < format::commasNeeded && length > 64 ? LineMark::commasUnknown : commas;
        lineStart = end + 1;
        if (lineStart < size && data[lineStart] == format::lineFeed) ++lineStart;
        from = end + 1;
    }
    marks[count].end = static_cast<std::uint32_t>(size);
    marks[count].commaCount = LineMark::commasUnknown;
    return count;
}

}  // namespace plain

#if REMOVAL_HAVE_X86_METHODS

// Every x86-64 CPU has SSE2: no target attribute needed.
namespace sse2 {

#define REMOVAL_METHOD_TARGET

inline std::uint64_t matches16(const char* data, __m128i wanted) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))));
}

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
    const auto found = static_cast<unsigned>(_mm_popcnt_u64(commas));
    std::uint64_t packed = 0;
    for (unsigned k = 0; k < format::commasNeeded; ++k) {
        packed |= _tzcnt_u64(commas) << (8 * k);
        commas = _blsr_u64(commas);
    }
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

alignas(64) constexpr std::uint8_t byteIndexes[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

// The offsets of all the commas packed together at once (VBMI2), of which
// the first five are kept.
REMOVAL_METHOD_TARGET inline unsigned storeCommas(std::uint64_t commas, std::uint8_t* at) noexcept {
    const __m512i packed = _mm512_maskz_compress_epi8(commas, _mm512_load_si512(byteIndexes));
    _mm512_mask_storeu_epi8(at, 0x1F, packed);
    const auto found = static_cast<unsigned>(_mm_popcnt_u64(commas));
    return found < format::commasNeeded ? found : static_cast<unsigned>(format::commasNeeded);
}

#include "removal/record_file/mark_lines_body.inc"

#undef REMOVAL_METHOD_TARGET

}  // namespace avx512

#endif  // REMOVAL_HAVE_X86_METHODS

using MarkLines = std::size_t (*)(const char*, std::size_t, std::size_t, LineMark*) noexcept;

MarkLines markLinesOf(ScanMethod method) noexcept {
    switch (method) {
#if REMOVAL_HAVE_X86_METHODS
    case ScanMethod::Sse2: return sse2::markLines;
    case ScanMethod::Avx2: return avx2::markLines;
    case ScanMethod::Avx512: return avx512::markLines;
#endif
    default: return plain::markLines;
    }
}

}  // namespace

const std::vector<ScanMethod>& builtScanMethods() noexcept {
#if REMOVAL_HAVE_X86_METHODS
    static const std::vector<ScanMethod> methods = {ScanMethod::Plain, ScanMethod::Sse2, ScanMethod::Avx2,
                                                    ScanMethod::Avx512};
#else
    static const std::vector<ScanMethod> methods = {ScanMethod::Plain};
#endif
    return methods;
}

bool cpuRuns(ScanMethod method) noexcept {
    switch (method) {
    case ScanMethod::Plain: return true;
#if REMOVAL_HAVE_X86_METHODS
    case ScanMethod::Sse2: return true;
    case ScanMethod::Avx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("popcnt");
    case ScanMethod::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#endif
    default: return false;
    }
}

std::vector<ScanMethod> supportedScanMethods() {
    std::vector<ScanMethod> methods;
    for (const ScanMethod method : builtScanMethods())
        if (cpuRuns(method)) methods.push_back(method);
    return methods;
}

ScanMethod bestScanMethod() noexcept {
    static const ScanMethod best = [] {
        ScanMethod widest = ScanMethod::Plain;
        for (const ScanMethod method : builtScanMethods())
            if (cpuRuns(method)) widest = method;
        return widest;
    }();
    return best;
}

const char* scanMethodName(ScanMethod method) noexcept {
    switch (method) {
    case ScanMethod::Plain: return "plain";
    case ScanMethod::Sse2: return "sse2";
    case ScanMethod::Avx2: return "avx2";
    case ScanMethod::Avx512: return "avx512";
    }
    return "?";
}

const char* scanMethodNeeds(ScanMethod method) noexcept {
    switch (method) {
    case ScanMethod::Plain: return "nothing";
    case ScanMethod::Sse2: return "sse2";
    case ScanMethod::Avx2: return "avx2 bmi1 bmi2 popcnt";
    case ScanMethod::Avx512: return "avx512f avx512bw avx512vbmi2 bmi1 bmi2 popcnt";
    }
    return "?";
}

BlockIndex::BlockIndex(std::size_t maxBlockSize, ScanMethod method)
    : markLines_(markLinesOf(cpuRuns(method) ? method : ScanMethod::Plain)),
      capacity_(maxBlockSize + 1),
      marks_(new LineMark[capacity_]) {}

void BlockIndex::mark(const char* data, std::size_t size, std::size_t firstLineStart) noexcept {
    count_ = markLines_(data, size, firstLineStart, marks_.get());
}

}  // namespace removal
