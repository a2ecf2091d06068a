#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "removal/record_file/record_format.h"

namespace removal {

// A line whose first two characters are capital W and capital P.
constexpr bool isWpRecord(std::string_view line) noexcept {
    return line.substr(0, format::recordPrefix.size()) == format::recordPrefix;
}

using RecordFields = std::array<std::string_view, format::recordFields>;

enum class SplitOutcome { Split, TooFewFields, PositionOverflow };

// The 0-based indexes of the first five commas of a line (fewer when the line
// has fewer): all that splitting a record needs to know of it.
struct FirstCommas {
    std::size_t count = 0;
    std::size_t index[format::commasNeeded];  // the first `count` are set
};

FirstCommas findFirstCommas(std::string_view line) noexcept;

// Fields 0 to 4 of a WP record: the text between the start of the line and
// the first comma, then between consecutive commas up to the fifth, each with
// leading and trailing spaces (and only spaces) removed. Text after the fifth
// comma belongs to no field. A missing comma fails the record, and so does one
// at a position beyond 32766, whichever of the five comes first. The views
// point into `line`; no allocation.
SplitOutcome splitFields(std::string_view line, RecordFields& fields) noexcept;
SplitOutcome splitFieldsAt(std::string_view line, const FirstCommas& commas, RecordFields& fields) noexcept;

// The same, raising RunFailure (RecordTooFewFields or PositionOverflow).
RecordFields splitRecordFields(std::string_view line);

// Fields 2, 3 and 4 of a WP record, viewed in place.
struct RecordKeyView {
    std::string_view field2;
    std::string_view field3;
    std::string_view field4;
    friend bool operator==(const RecordKeyView&, const RecordKeyView&) = default;
};

// Fields 2, 3 and 4 of a WP record, owned. Equal when each field is equal
// byte for byte: case and inner spaces count.
struct RecordKey {
    std::string field2;
    std::string field3;
    std::string field4;

    RecordKey() = default;
    RecordKey(std::string f2, std::string f3, std::string f4)
        : field2(std::move(f2)), field3(std::move(f3)), field4(std::move(f4)) {}
    explicit RecordKey(const RecordKeyView& view) : field2(view.field2), field3(view.field3), field4(view.field4) {}

    RecordKeyView view() const noexcept { return {field2, field3, field4}; }
    friend bool operator==(const RecordKey&, const RecordKey&) = default;
};

// A key as one byte string: field 2, comma, field 3, comma, field 4. Fields
// hold no commas, so equal encodings mean equal keys.
std::string encodeKey(const RecordKeyView& key);
RecordKey decodeKey(std::string_view encoded);

// The encoded key of a WP record, failing as splitFields does. When no space
// stands next to the commas around fields 2 to 4 (nearly always), the encoding
// is the record's own bytes and nothing is copied; otherwise it is built in
// `scratch`, whose storage is reused from line to line.
SplitOutcome encodedKeyAt(std::string_view line, const FirstCommas& commas, std::string& scratch,
                          std::string_view& encoded);

// The per-line path, for a record whose first five commas are known to
// stand at `commaAt` (0-based, in the line): its encoded key as the record's
// own bytes between the second and the fifth comma, when no space stands next
// to the commas around fields 2 to 4, which is nearly always. False when the
// key needs trimming (encodedKeyAt then builds it).
inline bool keyInPlace(const char* line, const std::uint8_t* commaAt, std::string_view& encoded) noexcept {
    const std::size_t begin = commaAt[1] + 1u;
    const std::size_t inner1 = commaAt[2];
    const std::size_t inner2 = commaAt[3];
    const std::size_t end = commaAt[4];
    // A byte next to a comma may be the comma itself (an empty field): only
    // a space there needs trimming. Non-short-circuit: one branch, not six.
    const bool trim = (line[begin] == format::trimmedSpace) | (line[end - 1] == format::trimmedSpace) | (line[inner1 - 1] == format::trimmedSpace) |
                      (line[inner1 + 1] == format::trimmedSpace) | (line[inner2 - 1] == format::trimmedSpace) | (line[inner2 + 1] == format::trimmedSpace);
    encoded = {line + begin, end - begin};
    return !trim;
}

// The key of a WP record; raises what splitRecordFields raises.
RecordKey recordKeyOf(std::string_view line);

}  // namespace removal
