#pragma once

#include <cstddef>
#include <cstdint>

#include "removal/system/system.h"

namespace removal {

// Byte work on open files by position, leaving the files' own positions alone.

// The most of the new lines that wait in memory on a full disk, for the old
// result's room or while a file is emptied to make room: a whole result of
// the key table's size, as a rule.
constexpr std::size_t linesInMemoryLimit = std::size_t{64} << 20;

// How far a move came: the bytes of `to` written over (from its start), and
// where the last whole line (ended by carriage return and line feed) among
// them ends.
struct MovedBytes {
    std::uint64_t bytes = 0;
    std::uint64_t wholeLines = 0;
};

// Moves bytes 0 to `size` of `from`, a temporary file, over the same bytes of
// `to`: by sharing `from`'s blocks where the file system can (copy on write),
// which needs no room, else by copying, freeing the blocks of `from` behind
// the copy where its file system can: on a full disk the move then needs
// little more room than `from` already takes. Where that frees nothing in
// time, the rest waits in memory (up to `linesInMemoryLimit`) while `from`
// is emptied.
// A write that the disk takes only in part frees what of `from` it took and
// goes on. Bytes of `from` may be gone afterwards, whatever the outcome.
system::Error moveBytes(system::File& from, system::File& to, std::uint64_t size, MovedBytes& done) noexcept;

// What the bytes of a result tell about whether it is the source seen under
// another identity. Only a byte that differs proves two files apart: sizes
// may lag behind on such file systems, so a result that holds the start of
// the source, or that can't be read to its end, proves nothing.
enum class Likeness { Same, Different, Unknown };
Likeness compareWithSource(const system::File& source, const system::File& result) noexcept;

// The end of the last whole line (ended by carriage return and line feed)
// within bytes 0 to `size` of a written result, in `end`; 0 when there is
// none. A line holds no carriage return, so the last one found ends a line.
// An error when the bytes can't be read back: then none of them is known
// whole.
system::Error wholeLinesEnd(const system::File& file, std::uint64_t size, std::uint64_t& end) noexcept;

}  // namespace removal
