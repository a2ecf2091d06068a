#include "removal/filter/source_range.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "removal/record_file/record_format.h"

namespace removal {

std::optional<std::uint64_t> afterReturnFrom(RandomAccessSource& source, std::uint64_t from) {
    // Lines are short as a rule: a small window first, larger ones after.
    std::vector<char> window(std::size_t{1} << 16);
    for (std::size_t size = std::size_t{1} << 12;; size = std::min(size * 2, window.size())) {
        const std::size_t got = source.readAt(from, window.data(), size);
        if (got == 0) return std::nullopt;
        if (const void* found = std::memchr(window.data(), format::carriageReturn, got))
            return from + static_cast<std::uint64_t>(static_cast<const char*>(found) - window.data()) + 1;
        from += got;
    }
}

}  // namespace removal
