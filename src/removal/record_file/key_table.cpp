/*
 * Draws the hash seed, stores and looks up keys through their encoded form, and reads rows back.
 * add and find encode the key and hash it with the table's seed, then hand it to addEncoded or the
 * inline findEncoded. row decodes what encodedRow finds in the arena.
 */
#include "removal/record_file/key_table.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

#include "removal/run_failure.h"
#include "removal/system/system.h"

namespace removal {

KeyTable::HashSeed KeyTable::HashSeed::random() noexcept {
    HashSeed seed{};
    if (!system::current().randomBytes(seed.secret, sizeof seed.secret)) {
        // No random source (a very old kernel): the clock and an address,
        // still different for every run.
        std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              reinterpret_cast<std::uintptr_t>(&seed);
        // All three secrets come from one state, advanced by a fixed step before each is mixed, so
        // they differ from one another.
        for (std::uint64_t& secret : seed.secret) {
            state += 0x9e3779b97f4a7c15ULL;
            std::uint64_t mixed = (state ^ (state >> 30)) * 0xbf58476d1ce4e5b9ULL;
            mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
            secret = mixed ^ (mixed >> 31);
        }
    }
    return seed;
}

KeyTable::KeyTable() : KeyTable(HashSeed::random()) {}

KeyTable::KeyTable(const HashSeed& seed) : seed_(seed), slots_(slotCount) {}

namespace {

// The hash bits that a slot keeps, where the slot keeps them.
std::uint32_t slotTag(std::uint64_t hash) noexcept { return KeyTable::tagOf(hash) << 16; }

}  // namespace

void KeyTable::clear() noexcept {
    seed_ = HashSeed::random();
    arena_.clear();
    entryOffsets_.clear();
    // tagAndRow 0 marks an empty slot, so probes in the next run stop at once.
    std::fill(slots_.begin(), slots_.end(), Slot{});
}

std::string_view KeyTable::encodedRow(int number) const noexcept {
    // Rows count from 1 while entryOffsets_ counts from 0. The key's bytes follow the 4-byte
    // length.
    const char* entry = arena_.data() + entryOffsets_[static_cast<std::size_t>(number) - 1];
    return {entry + sizeof(std::uint32_t), keyBytes::loadLength(entry)};
}


void KeyTable::addEncoded(std::string_view encoded, std::uint64_t hash) {
    // The check comes before anything is appended, so a full table is left unchanged.
    if (full()) throw keyTableFull(0);
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    const auto length = static_cast<std::uint32_t>(encoded.size());
    arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
    arena_.append(encoded);
    entryOffsets_.push_back(offset);

    // Linear probing always finds a free slot, because slotCount exceeds capacity.
    std::size_t index = hash & (slotCount - 1);
    while (slots_[index].tagAndRow != 0) index = (index + 1) & (slotCount - 1);
    // count() already includes the new entry, so the first key gets row 1 and 0 keeps meaning
    // empty.
    slots_[index] = {offset, slotTag(hash) | static_cast<std::uint32_t>(count())};
}

std::optional<int> KeyTable::find(const RecordKeyView& key) const {
    const std::string encoded = encodeKey(key);
    // findEncoded's 0 for an absent key becomes an empty optional.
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
