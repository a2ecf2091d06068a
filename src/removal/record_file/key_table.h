#pragma once

#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "removal/record_file/record_fields.h"

namespace removal {

// Loading, hashing and comparing key bytes, inline: they run once per record.
namespace keyBytes {

__extension__ using Wide = unsigned __int128;

// The high and low halves of a 128-bit product, folded: mixes well in a
// handful of cycles.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept {
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t load64(const char* data) noexcept {
    std::uint64_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

inline std::uint64_t load32(const char* data) noexcept {
    std::uint32_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

inline std::uint64_t load3(const char* data, std::size_t size) noexcept {
    const auto byte = [](char c) { return static_cast<std::uint64_t>(static_cast<unsigned char>(c)); };
    return (byte(data[0]) << 16) | (byte(data[size >> 1]) << 8) | byte(data[size - 1]);
}

inline std::uint32_t loadLength(const char* entry) noexcept {
    std::uint32_t length;
    std::memcpy(&length, entry, sizeof length);
    return length;
}

// Equality of two byte ranges of the same length, in whole words for the
// short keys that the table nearly always holds.
inline bool sameBytes(const char* a, const char* b, std::size_t size) noexcept {
    if (size >= 8 && size <= 16)
        return load64(a) == load64(b) && load64(a + size - 8) == load64(b + size - 8);
    if (size > 16 && size <= 32) {
#if defined(__SSE2__)
        // The first and the last 16 bytes, overlapping, in two compares.
        const auto load128 = [](const char* data) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)); };
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(load128(a), load128(b)),
                                           _mm_cmpeq_epi8(load128(a + size - 16), load128(b + size - 16)));
        return _mm_movemask_epi8(same) == 0xFFFF;
#else
        return load64(a) == load64(b) && load64(a + 8) == load64(b + 8) &&
               load64(a + size - 16) == load64(b + size - 16) && load64(a + size - 8) == load64(b + size - 8);
#endif
    }
    return std::memcmp(a, b, size) == 0;
}

}  // namespace keyBytes

// The record keys seen in one run, in order of first appearance, rows numbered
// from 1. find() answers what a scan from row 1 would answer, through a hash
// index over the stored keys, so its cost doesn't grow with the table.
//
// Keys are stored encoded (see encodeKey) one after another in one arena, so
// that the whole table stays small and close together in the processor's cache.
class KeyTable {
public:
    static constexpr int capacity = format::keyCapacity;

    // The hash's secret values. Drawn anew from the system's random source
    // for every table and every clear(), so that no file can be prepared
    // whose keys pile up in one place of the index.
    struct HashSeed {
        std::uint64_t secret[3];
        static HashSeed random() noexcept;
    };

    KeyTable();
    // With a given seed: tests and the benchmark's crafted keys only.
    explicit KeyTable(const HashSeed& seed);

    // The row holding an equal key, or none.
    std::optional<int> find(const RecordKeyView& key) const;
    std::optional<int> find(const RecordKey& key) const { return find(key.view()); }

    // Stores the key in row count() + 1. Raises RunFailure (KeyTableFull) when
    // the table already holds `capacity` keys, leaving it unchanged. Callers
    // add only keys that find() doesn't know.
    void add(const RecordKeyView& key);
    void add(const RecordKey& key) { add(key.view()); }

    // The same on encoded keys with their hash: the filter's per-line path.
    // The row, or 0 when the key is not there (a plain number: returning an
    // optional through memory measurably stalled the caller).
    int findEncoded(std::string_view encoded, std::uint64_t hash) const noexcept;
    void addEncoded(std::string_view encoded, std::uint64_t hash);

    // Hints that a lookup of this hash is coming: fetch its slot, and once the
    // slot is at hand, the key it leads to. They change nothing.
    void prefetchSlot(std::uint64_t hash) const noexcept { __builtin_prefetch(&slots_[hash & (slotCount - 1)]); }
    void prefetchEntry(std::uint64_t hash) const noexcept {
        const Slot& slot = slots_[hash & (slotCount - 1)];
        if (slot.tagAndRow != 0) __builtin_prefetch(arena_.data() + slot.offset);
    }

    // Empties the table for another run, keeping its memory, with a new seed.
    void clear() noexcept;

    int count() const noexcept { return static_cast<int>(entryOffsets_.size()); }
    bool full() const noexcept { return count() >= capacity; }
    RecordKey row(int number) const;

    std::uint64_t hashOf(std::string_view encoded) const noexcept { return hashWith(seed_, encoded); }
    static std::uint64_t hashWith(const HashSeed& seed, std::string_view encoded) noexcept;

    // Where a hash leads in the index, and the bits of it that a slot keeps
    // to rule out wrong keys: for tests that the hash spreads keys.
    static std::size_t slotOf(std::uint64_t hash) noexcept { return hash & (slotCount - 1); }
    static std::uint32_t tagOf(std::uint64_t hash) noexcept { return static_cast<std::uint32_t>(hash >> 48); }

    // The key in a row, encoded (see encodeKey); rows 1 to count().
    std::string_view encodedRow(int number) const noexcept;

private:

    // A slot leads straight to its key in the arena, so that a lookup costs
    // one visit to the index and one to the arena: the offset of the key's
    // entry, the row number in the low 16 bits of `tagAndRow`, and 16 further
    // bits of the key's hash above them, which rule out most wrong entries
    // without visiting the arena. Row 0 marks an empty slot.
    struct Slot {
        std::uint32_t offset = 0;
        std::uint32_t tagAndRow = 0;
    };
    // Over six times the capacity: 512 KiB, but a lookup nearly always ends at
    // its first slot, which costs less than the cache it takes (measured).
    static constexpr std::size_t slotCount = std::size_t{1} << 16;
    static_assert(slotCount > capacity, "a full table must leave empty slots");
    static_assert(capacity < (1 << 16), "a row number must fit the 16 bits that a slot gives it");
    // The longest key lies before a record's fifth comma, so within its
    // first 32766 bytes: a full arena of the longest keys must still be
    // addressable by 32-bit offsets.
    static_assert(std::uint64_t{capacity} * (sizeof(std::uint32_t) + format::lastCommaPosition) < (std::uint64_t{1} << 32),
                  "arena offsets must fit 32 bits");

    HashSeed seed_;
    // Each entry: the key's length (4 bytes), then its bytes.
    std::string arena_;
    std::vector<std::uint32_t> entryOffsets_;  // by row - 1
    std::vector<Slot> slots_;
};

// A multiply-and-fold hash over a few (possibly overlapping) word loads: short
// keys, the usual case, cost two or three 128-bit products and no loop. Every
// pair of words goes into a product combined with secrets of the run, so that
// which keys meet in the index can't be known from the code.
inline std::uint64_t KeyTable::hashWith(const HashSeed& hashSeed, std::string_view encoded) noexcept {
    using keyBytes::load64;
    using keyBytes::mix;
    const std::uint64_t secret0 = hashSeed.secret[0];
    const std::uint64_t secret1 = hashSeed.secret[1];
    const std::uint64_t secret2 = hashSeed.secret[2];
    const char* data = encoded.data();
    const std::size_t size = encoded.size();
    if (size > 32) {
        std::uint64_t seed = secret2 ^ size;
        std::size_t left = size;
        while (left > 16) {
            seed = mix(load64(data) ^ secret1, load64(data + 8) ^ seed);
            data += 16;
            left -= 16;
        }
        // The last 16 bytes of the key, overlapping what came before.
        return mix(secret1 ^ size, mix(load64(data + left - 16) ^ secret0, load64(data + left - 8) ^ seed));
    }
    if (size > 16) {
        // The common key: its first and its last 16 bytes (overlapping), each
        // through a product of its own. Folding words together before a
        // product would let keys be made to collide whatever the secrets.
        const std::uint64_t head = mix(load64(data) ^ secret0, load64(data + 8) ^ secret1);
        const std::uint64_t tail = mix(load64(data + size - 16) ^ secret2, load64(data + size - 8) ^ secret0);
        return mix(head ^ secret1 ^ size, tail ^ secret2);
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (size >= 4) {
        const std::size_t step = (size >> 3) << 2;
        a = (keyBytes::load32(data) << 32) | keyBytes::load32(data + step);
        b = (keyBytes::load32(data + size - 4) << 32) | keyBytes::load32(data + size - 4 - step);
    } else if (size > 0) {
        a = keyBytes::load3(data, size);
    }
    return mix(secret1 ^ size, mix(a ^ secret0, b ^ secret2));
}

inline int KeyTable::findEncoded(std::string_view encoded, std::uint64_t hash) const noexcept {
    const std::uint32_t tag = tagOf(hash) << 16;
    for (std::size_t index = hash & (slotCount - 1);; index = (index + 1) & (slotCount - 1)) {
        const Slot slot = slots_[index];
        if (slot.tagAndRow == 0) return 0;
        if ((slot.tagAndRow & 0xFFFF0000u) != tag) continue;
        const char* entry = arena_.data() + slot.offset;
        if (keyBytes::loadLength(entry) == encoded.size() &&
            keyBytes::sameBytes(entry + sizeof(std::uint32_t), encoded.data(), encoded.size()))
            return static_cast<int>(slot.tagAndRow & 0xFFFFu);
    }
}

}  // namespace removal
