#pragma once

// Sources of a chosen size for the tests that run on real disks: a header,
// `count` records with distinct keys, each `width` bytes with its line end,
// and the same records again as duplicates that the run drops.

#include <cstddef>
#include <string>

namespace removal_tests {

inline std::string distinctRecords(int count, std::size_t width, char fill = '.', int firstKey = 0) {
    std::string lines;
    for (int k = 0; k < count; ++k) {
        std::string line = "WP,x,k" + std::to_string(firstKey + k) + ",c,d,";
        if (line.size() + 2 < width) line.append(width - 2 - line.size(), fill);
        lines += line + "\r\n";
    }
    return lines;
}

struct SourceAndResult {
    std::string source;
    std::string result;
};

inline SourceAndResult withDuplicates(int count, std::size_t width, char fill = '.', int firstKey = 0) {
    const std::string records = distinctRecords(count, width, fill, firstKey);
    return {"H\r\n" + records + records, "H\r\n" + records};
}

// Whether `bytes` is `whole` cut after one of its line ends (or empty).
inline bool isWholeLinesPrefix(const std::string& bytes, const std::string& whole) {
    if (bytes.size() > whole.size() || whole.compare(0, bytes.size(), bytes) != 0) return false;
    return bytes.empty() || bytes.ends_with("\r\n");
}

}  // namespace removal_tests
