#include "removal/record_file/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "removal/run_failure.h"

namespace {

using removal::KeyTable;
using removal::RecordKey;

RecordKey numberedKey(int number) { return {"k" + std::to_string(number), "c", std::to_string(number * 7)}; }

// The table is reached two ways: by key, and by encoded key and hash, the
// way the filter reaches it. Both must answer alike.
struct Access {
    const char* name;
    std::optional<int> (*find)(const KeyTable&, const RecordKey&);
    void (*add)(KeyTable&, const RecordKey&);
};

const Access accesses[] = {
    {"ByKey", [](const KeyTable& table, const RecordKey& key) { return table.find(key); },
     [](KeyTable& table, const RecordKey& key) { table.add(key); }},
    {"ByEncodedKey",
     [](const KeyTable& table, const RecordKey& key) -> std::optional<int> {
         const std::string encoded = removal::encodeKey(key.view());
         const int row = table.findEncoded(encoded, table.hashOf(encoded));
         return row == 0 ? std::nullopt : std::optional<int>(row);
     },
     [](KeyTable& table, const RecordKey& key) {
         const std::string encoded = removal::encodeKey(key.view());
         table.addEncoded(encoded, table.hashOf(encoded));
     }},
};

class KeyTableAccess : public ::testing::TestWithParam<Access> {};

TEST_P(KeyTableAccess, FindsRowsInOrderOfFirstAppearance) {
    const Access& access = GetParam();
    KeyTable table;
    EXPECT_EQ(table.count(), 0);
    EXPECT_FALSE(access.find(table, RecordKey("b", "c", "d")));
    access.add(table, RecordKey("b", "c", "d"));
    access.add(table, RecordKey("b", "c", "e"));
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(access.find(table, RecordKey("b", "c", "d")), 1);
    EXPECT_EQ(access.find(table, RecordKey("b", "c", "e")), 2);
    EXPECT_FALSE(access.find(table, RecordKey("b", "cd", "")));
    EXPECT_FALSE(access.find(table, RecordKey("B", "c", "d")));
    EXPECT_EQ(table.row(2), RecordKey("b", "c", "e"));
}

TEST_P(KeyTableAccess, HoldsTenThousandKeysAndRefusesTheNext) {
    const Access& access = GetParam();
    KeyTable table;
    for (int number = 1; number <= KeyTable::capacity; ++number) access.add(table, numberedKey(number));
    EXPECT_TRUE(table.full());
    for (int number = 1; number <= KeyTable::capacity; ++number)
        ASSERT_EQ(access.find(table, numberedKey(number)), number);
    EXPECT_FALSE(access.find(table, numberedKey(KeyTable::capacity + 1)));

    try {
        access.add(table, numberedKey(KeyTable::capacity + 1));
        FAIL() << "no failure raised";
    } catch (const removal::RunFailure& failure) {
        EXPECT_EQ(failure.kind(), removal::FailureKind::KeyTableFull);
    }
    EXPECT_EQ(table.count(), KeyTable::capacity);
    EXPECT_FALSE(access.find(table, numberedKey(KeyTable::capacity + 1)));
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyTableAccess, ::testing::ValuesIn(accesses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTable, EncodingKeepsFieldBoundaries) {
    EXPECT_EQ(removal::encodeKey({"b", "c", "d"}), "b,c,d");
    EXPECT_NE(removal::encodeKey({"bc", "", "d"}), removal::encodeKey({"b", "c", "d"}));
    EXPECT_EQ(removal::decodeKey(",c d,"), RecordKey("", "c d", ""));
    const KeyTable table;
    EXPECT_EQ(table.hashOf(std::string("b,c,d")), table.hashOf("b,c,d"));
}

TEST(KeyTable, HashesEveryLengthAndByte) {
    // Keys of every length up to past two words, differing in one byte only,
    // must not collide in the table: each is found in its own row.
    KeyTable table;
    std::string base(40, 'k');
    int rows = 0;
    for (std::size_t length = 0; length <= base.size(); ++length) {
        for (std::size_t changed = 0; changed < length; ++changed) {
            std::string key = base.substr(0, length);
            key[changed] = '\x80';
            table.add(removal::decodeKey(",," + key));
            ASSERT_EQ(table.find(removal::decodeKey(",," + key)), ++rows);
        }
    }
    EXPECT_FALSE(table.find(removal::decodeKey(",," + base)));
}

// Keys of every length the hash treats apart (0 to 3, 4 to 16, 17 to 32,
// longer), in the shapes that records give them.
std::vector<std::string> hashedKeys() {
    std::vector<std::string> keys;
    for (int number = 0; number < 2000; ++number) {
        const std::string digits = std::to_string(number);
        keys.push_back(digits.substr(0, 1 + number % 3));
        keys.push_back("k" + digits + ",c," + digits);
        keys.push_back("55." + digits + ",37.654321,150");
        keys.push_back(std::string(40 + number % 50, 'p') + digits);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::size_t distinctCount(std::vector<std::uint64_t> values) {
    std::sort(values.begin(), values.end());
    return static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
}

TEST(KeyTableHash, SpreadsKeysOverHashesSlotsAndTags) {
    const std::vector<std::string> keys = hashedKeys();
    const KeyTable table;
    std::vector<std::uint64_t> hashes, slots, tags;
    for (const std::string& key : keys) {
        const std::uint64_t hash = table.hashOf(key);
        hashes.push_back(hash);
        slots.push_back(KeyTable::slotOf(hash));
        tags.push_back(KeyTable::tagOf(hash));
    }
    // 64-bit hashes of a few thousand keys never meet by chance; slots and
    // 16-bit tags nearly never (a constant or weak hash gives few values).
    EXPECT_EQ(distinctCount(hashes), keys.size());
    EXPECT_GT(distinctCount(slots), keys.size() * 9 / 10);
    EXPECT_GT(distinctCount(tags), keys.size() * 9 / 10);
}

TEST(KeyTableHash, EveryTableDrawsItsOwnSeed) {
    const KeyTable first;
    KeyTable second;
    const std::uint64_t before = second.hashOf("b,c,d");
    EXPECT_NE(first.hashOf("b,c,d"), before);
    second.clear();
    EXPECT_NE(second.hashOf("b,c,d"), before);
    const KeyTable::HashSeed seed{{1, 2, 3}};
    EXPECT_EQ(KeyTable(seed).hashOf("b,c,d"), KeyTable::hashWith(seed, "b,c,d"));
}

TEST(KeyTableHash, KeysChosenToMeetUnderOneSeedSpreadUnderAnother) {
    // What a prepared file would hold: keys that all land in one slot for a
    // known seed. For the seed a run draws, they spread like any others.
    const KeyTable::HashSeed known{{0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x0f1e2d3c4b5a6978ULL}};
    const std::size_t target = KeyTable::slotOf(KeyTable::hashWith(known, "k0,c,d"));
    std::vector<std::string> crafted;
    for (int number = 0; crafted.size() < 40; ++number) {
        std::string key = "k" + std::to_string(number) + ",c,d";
        if (KeyTable::slotOf(KeyTable::hashWith(known, key)) == target) crafted.push_back(std::move(key));
    }
    const KeyTable table;
    std::vector<std::uint64_t> slots;
    for (const std::string& key : crafted) slots.push_back(KeyTable::slotOf(table.hashOf(key)));
    EXPECT_GT(distinctCount(slots), crafted.size() - 3);
}

TEST(KeyTableHash, KeysWhoseWordsFoldAlikeStillDiffer) {
    // Keys of 24 bytes, words w0, w8, w16, that agree in w0 ^ rotl(w8, 29)
    // and w8 ^ rotl(w16, 41): a hash that folded words so before its product
    // would give them one hash under every seed.
    const auto word = [](const std::string& key, std::size_t at) {
        std::uint64_t value;
        std::memcpy(&value, key.data() + at, sizeof value);
        return value;
    };
    const auto put = [](std::string& key, std::size_t at, std::uint64_t value) {
        std::memcpy(key.data() + at, &value, sizeof value);
    };
    const std::string first = "55.123456,37.654321,1500";
    const std::uint64_t a = word(first, 0) ^ std::rotl(word(first, 8), 29);
    const std::uint64_t b = word(first, 8) ^ std::rotl(word(first, 16), 41);
    const KeyTable table;
    int checked = 0;
    for (std::uint64_t middle = 0x3030303030303030ULL; checked < 20; middle += 0x0101010101010101ULL) {
        std::string other(24, ' ');
        put(other, 8, middle);
        put(other, 0, a ^ std::rotl(middle, 29));
        put(other, 16, std::rotr(b ^ middle, 41));
        if (other == first) continue;
        ASSERT_EQ(word(other, 0) ^ std::rotl(word(other, 8), 29), a);
        EXPECT_NE(table.hashOf(other), table.hashOf(first)) << other;
        ++checked;
    }
}

}  // namespace
