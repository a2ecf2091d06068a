// Writes a realistic source file for the benchmark: a header, WP records whose
// keys come from `distinct` keys, and about a tenth of other lines, all ended
// by carriage return and line feed. A share of the records (2 % unless said)
// has spaces around its fields, which the key must be trimmed of. The same
// seed gives the same file.
//
// With --crafted, the keys are chosen so that under one fixed hash seed they
// all fall into a few hundred neighbouring slots of the key table's index: a
// file prepared against a table whose seed could be known. Records keep the
// same shape and size.
//
//   generate-source FILE MEGABYTES DISTINCT_KEYS [--seed N] [--padded PERCENT] [--crafted]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "removal/record_file/key_table.h"

namespace {

struct KeyFields {
    unsigned latitude, latitudeFraction, longitude, longitudeFraction, altitude;
};

KeyFields plainKey(unsigned key) {
    return {40 + key % 31, (key * 7919u) % 1000000u, 20 + key % 53, (key * 104729u) % 1000000u, 100 + key % 900};
}

std::string encoded(const KeyFields& key) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%06u,%u.%06u,%u", key.latitude, key.latitudeFraction, key.longitude,
                  key.longitudeFraction, key.altitude);
    return text;
}

// Keys of the usual shape whose hashes under a fixed seed all land within a
// window of 256 slots: with linear probing, one long cluster.
std::vector<KeyFields> craftedKeys(unsigned distinct) {
    const removal::KeyTable::HashSeed fixed{{0x243f6a8885a308d3ULL, 0x13198a2e03707344ULL, 0xa4093822299f31d0ULL}};
    std::vector<KeyFields> keys;
    for (unsigned candidate = 0; keys.size() < distinct; ++candidate) {
        const KeyFields key = plainKey(candidate);
        const KeyFields shaped{key.latitude, candidate % 1000000u, key.longitude, (candidate / 1000000u) * 7919u % 1000000u,
                               key.altitude};
        if (removal::KeyTable::slotOf(removal::KeyTable::hashWith(fixed, encoded(shaped))) < 256) keys.push_back(shaped);
    }
    return keys;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fputs("usage: generate-source FILE MEGABYTES DISTINCT_KEYS [--seed N] [--padded PERCENT] [--crafted]\n",
                   stderr);
        return 2;
    }
    const unsigned long long targetBytes = std::strtoull(argv[2], nullptr, 10) * 1000ULL * 1000ULL;
    const unsigned distinct = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    unsigned seed = 20261211u;
    unsigned padded = 2;
    bool crafted = false;
    for (int at = 4; at < argc; ++at) {
        if (std::strcmp(argv[at], "--crafted") == 0) {
            crafted = true;
        } else if (std::strcmp(argv[at], "--seed") == 0 && at + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++at], nullptr, 10));
        } else if (std::strcmp(argv[at], "--padded") == 0 && at + 1 < argc) {
            padded = static_cast<unsigned>(std::strtoul(argv[++at], nullptr, 10));
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[at]);
            return 2;
        }
    }
    if (distinct == 0) return 2;

    std::vector<KeyFields> keys;
    if (crafted) {
        keys = craftedKeys(distinct);
    } else {
        for (unsigned key = 0; key < distinct; ++key) keys.push_back(plainKey(key));
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    static char buffer[1 << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

    std::mt19937_64 random(seed);
    std::uniform_int_distribution<unsigned> keyOf(0, distinct - 1);
    std::uniform_int_distribution<unsigned> percent(0, 99);
    std::uniform_int_distribution<unsigned> nameOf(0, 99999);

    unsigned long long written = 0;
    char line[256];
    int length = std::snprintf(line, sizeof line, "NAME,LATITUDE,LONGITUDE,ALTITUDE,EXTRA\r\n");
    written += static_cast<unsigned long long>(std::fwrite(line, 1, static_cast<std::size_t>(length), out));
    while (written < targetBytes) {
        const unsigned roll = percent(random);
        if (roll < 10) {
            // Lines that are dropped: routes, comments, lower-case records.
            static const char* const others[] = {"RT,ROUTE%u,1,2,3\r\n", "; comment %u\r\n", "wp,name%u,1,2,3,\r\n",
                                                 "TR,%u,track point\r\n"};
            length = std::snprintf(line, sizeof line, others[roll % 4], nameOf(random));
        } else {
            const KeyFields& key = keys[keyOf(random)];
            // The key fields follow from the key number; the name doesn't.
            const char* format = percent(random) < padded ? "WP,NAME%u, %u.%06u , %u.%06u ,%u ,extra,fields\r\n"
                                                          : "WP,NAME%u,%u.%06u,%u.%06u,%u,extra,fields\r\n";
            length = std::snprintf(line, sizeof line, format, nameOf(random), key.latitude, key.latitudeFraction,
                                   key.longitude, key.longitudeFraction, key.altitude);
        }
        written += static_cast<unsigned long long>(std::fwrite(line, 1, static_cast<std::size_t>(length), out));
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
