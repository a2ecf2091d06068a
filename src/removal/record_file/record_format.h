#pragma once

// The record file's format, in one place: every other file takes its facts
// from here.

#include <cstddef>
#include <string_view>

namespace removal::format {

// A line ends at a carriage return; a line feed right after it belongs to it.
// Every line written ends with both.
inline constexpr char carriageReturn = '\r';
inline constexpr char lineFeed = '\n';
inline constexpr std::string_view writtenLineEnd = "\r\n";

// A WP record begins with these two characters, capital letters, exactly.
inline constexpr std::string_view recordPrefix = "WP";

// Fields are separated by commas; a record has five leading fields, 0 to 4,
// so it needs five commas (the fifth ends field 4). Spaces around a field
// are trimmed.
inline constexpr char fieldSeparator = ',';
inline constexpr char trimmedSpace = ' ';
inline constexpr std::size_t recordFields = 5;
inline constexpr std::size_t commasNeeded = recordFields;

// The key is fields 2, 3 and 4.
inline constexpr std::size_t firstKeyField = 2;
inline constexpr std::size_t lastKeyField = 4;

// Field k lies between comma k (the line's start for k = 0) and comma k + 1.
// The key in one piece is then the bytes between the comma before its first
// field and the comma after its last: that is what a key taken in place, with
// no copy, relies on.
inline constexpr std::size_t commaBeforeKey = firstKeyField;      // 1-based: the second comma
inline constexpr std::size_t commaAfterKey = lastKeyField + 1;    // 1-based: the fifth comma
static_assert(lastKeyField + 1 == recordFields && commaAfterKey == commasNeeded,
              "the key runs from the second comma to the last one a record needs");
static_assert(lastKeyField - firstKeyField == 2, "the key is three contiguous fields");

// Character positions count from 1 and are 16-bit signed: each of the five
// commas must stand at a position up to 32766, so the one after fits too.
inline constexpr std::size_t lastCommaPosition = 32766;

// Distinct keys a run may hold.
inline constexpr int keyCapacity = 10000;

}  // namespace removal::format
