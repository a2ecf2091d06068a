#pragma once

#include <cstdint>

#include "removal/system/system.h"

namespace removal {

// Byte work on open files by position, leaving the files' own positions alone.

// Moves bytes 0 to `size` of `from`, a temporary file, over the same bytes of
// `to`, freeing the blocks of `from` behind it where its file system can: on a
// full disk the move then needs little more room than `from` already takes.
// `wholeLinesMoved` tells where the last whole line (ended by carriage return
// and line feed) that reached `to` ends. Bytes of `from` are gone afterwards,
// whatever the outcome.
system::Error moveBytes(system::File& from, system::File& to, std::uint64_t size,
                        std::uint64_t& wholeLinesMoved) noexcept;

// True when both files hold the same bytes, and at least one.
bool holdSameBytes(const system::File& first, const system::File& second) noexcept;

// The end of the last whole line (ended by carriage return and line feed)
// within bytes 0 to `size` of a written result; 0 when there is none. A line
// holds no carriage return, so the last one found ends a line.
std::uint64_t wholeLinesEnd(const system::File& file, std::uint64_t size) noexcept;

}  // namespace removal
