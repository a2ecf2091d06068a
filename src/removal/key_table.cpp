#include "removal/key_table.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/random.h>

#include "removal/run_failure.h"

namespace removal {

namespace {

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

}  // namespace

KeyTable::HashSeed KeyTable::HashSeed::random() noexcept {
    HashSeed seed{};
    auto* bytes = reinterpret_cast<unsigned char*>(seed.secret);
    std::size_t filled = 0;
    while (filled < sizeof seed.secret) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof seed.secret - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (errno != EINTR) {
            break;
        }
    }
    if (filled < sizeof seed.secret) {
        // No random source (a very old kernel): the clock and an address,
        // still different for every run.
        std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              reinterpret_cast<std::uintptr_t>(&seed);
        for (std::uint64_t& secret : seed.secret) {
            state += 0x9e3779b97f4a7c15ULL;
            std::uint64_t mixed = (state ^ (state >> 30)) * 0xbf58476d1ce4e5b9ULL;
            mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
            secret = mixed ^ (mixed >> 31);
        }
    }
    return seed;
}

// A multiply-and-fold hash over a few (possibly overlapping) word loads: short
// keys, the usual case, cost two or three 128-bit products and no loop. Every
// value mixed in is first combined with a secret of the run, so that which
// keys meet in the index can't be known from the code.
std::uint64_t KeyTable::hashWith(const HashSeed& hashSeed, std::string_view encoded) noexcept {
    const std::uint64_t secret0 = hashSeed.secret[0];
    const std::uint64_t secret1 = hashSeed.secret[1];
    const char* data = encoded.data();
    std::size_t size = encoded.size();
    std::uint64_t seed = hashSeed.secret[2] ^ mix(size ^ secret1, secret0);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (size <= 16) {
        if (size >= 4) {
            const std::size_t step = (size >> 3) << 2;
            a = (load32(data) << 32) | load32(data + step);
            b = (load32(data + size - 4) << 32) | load32(data + size - 4 - step);
        } else if (size > 0) {
            a = load3(data, size);
        }
    } else if (size <= 32) {
        // The common key: four words, overlapping in the middle, folded with
        // rotations into two mixes.
        a = load64(data) ^ std::rotl(load64(data + size - 16), 29);
        b = load64(data + 8) ^ std::rotl(load64(data + size - 8), 41);
    } else {
        std::size_t left = size;
        while (left > 16) {
            seed = mix(load64(data) ^ secret1, load64(data + 8) ^ seed);
            data += 16;
            left -= 16;
        }
        // The last 16 bytes of the key, overlapping what came before.
        a = load64(data + left - 16);
        b = load64(data + left - 8);
    }
    return mix(secret1 ^ size, mix(a ^ secret1, b ^ seed));
}

KeyTable::KeyTable() : KeyTable(HashSeed::random()) {}

KeyTable::KeyTable(const HashSeed& seed) : seed_(seed), slots_(slotCount) {}

namespace {

// The hash bits that a slot keeps, where the slot keeps them.
std::uint32_t slotTag(std::uint64_t hash) noexcept { return KeyTable::tagOf(hash) << 16; }

std::uint32_t loadLength(const char* entry) noexcept {
    std::uint32_t length;
    std::memcpy(&length, entry, sizeof length);
    return length;
}

// Equality of two byte ranges of the same length, in whole words for the
// short keys that the table nearly always holds.
bool sameBytes(const char* a, const char* b, std::size_t size) noexcept {
    if (size >= 8 && size <= 16)
        return load64(a) == load64(b) && load64(a + size - 8) == load64(b + size - 8);
    if (size > 16 && size <= 32)
        return load64(a) == load64(b) && load64(a + 8) == load64(b + 8) &&
               load64(a + size - 16) == load64(b + size - 16) && load64(a + size - 8) == load64(b + size - 8);
    return std::memcmp(a, b, size) == 0;
}

}  // namespace

void KeyTable::clear() noexcept {
    seed_ = HashSeed::random();
    arena_.clear();
    entryOffsets_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
}

std::string_view KeyTable::encodedRow(int number) const noexcept {
    const char* entry = arena_.data() + entryOffsets_[static_cast<std::size_t>(number) - 1];
    return {entry + sizeof(std::uint32_t), loadLength(entry)};
}

int KeyTable::findEncoded(std::string_view encoded, std::uint64_t hash) const noexcept {
    const std::uint32_t tag = slotTag(hash);
    for (std::size_t index = hash & (slotCount - 1);; index = (index + 1) & (slotCount - 1)) {
        const Slot slot = slots_[index];
        if (slot.tagAndRow == 0) return 0;
        if ((slot.tagAndRow & 0xFFFF0000u) != tag) continue;
        const char* entry = arena_.data() + slot.offset;
        if (loadLength(entry) == encoded.size() &&
            sameBytes(entry + sizeof(std::uint32_t), encoded.data(), encoded.size()))
            return static_cast<int>(slot.tagAndRow & 0xFFFFu);
    }
}

void KeyTable::addEncoded(std::string_view encoded, std::uint64_t hash) {
    if (full())
        throw RunFailure(FailureKind::KeyTableFull, "Таблица ключей заполнена: больше " + std::to_string(capacity) +
                                                        " различных ключей не помещается.");
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    const auto length = static_cast<std::uint32_t>(encoded.size());
    arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
    arena_.append(encoded);
    entryOffsets_.push_back(offset);

    std::size_t index = hash & (slotCount - 1);
    while (slots_[index].tagAndRow != 0) index = (index + 1) & (slotCount - 1);
    slots_[index] = {offset, slotTag(hash) | static_cast<std::uint32_t>(count())};
}

std::optional<int> KeyTable::find(const RecordKeyView& key) const {
    const std::string encoded = encodeKey(key);
    if (const int row = findEncoded(encoded, hashOf(encoded)); row != 0) return row;
    return std::nullopt;
}

void KeyTable::add(const RecordKeyView& key) {
    const std::string encoded = encodeKey(key);
    addEncoded(encoded, hashOf(encoded));
}

RecordKey KeyTable::row(int number) const {
    if (number < 1 || number > count()) throw std::out_of_range("KeyTable::row");
    return decodeKey(encodedRow(number));
}

}  // namespace removal
