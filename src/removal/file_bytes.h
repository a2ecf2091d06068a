#pragma once

#include <cstdint>

namespace removal {

// Byte work on open files by position (pread/pwrite), leaving the files'
// own offsets alone.

// Moves bytes 0 to `size` of `from`, a temporary file, over the same bytes of
// `to`, freeing the blocks of `from` behind it where its file system can: on a
// full disk the move then needs little more room than `from` already takes.
// Returns 0, or the errno of the failure; `wholeLinesMoved` tells where the
// last whole line (ended by carriage return and line feed) that reached `to`
// ends. Bytes of `from` are gone afterwards, whatever the outcome.
int moveBytes(int from, int to, std::uint64_t size, std::uint64_t& wholeLinesMoved) noexcept;

// True when both files hold the same bytes, and at least one.
bool holdSameBytes(int first, int second) noexcept;

// The end of the last whole line (ended by carriage return and line feed)
// within bytes 0 to `size` of a written result; 0 when there is none. A line
// holds no carriage return, so the last one found ends a line.
std::uint64_t wholeLinesEnd(int fd, std::uint64_t size) noexcept;

}  // namespace removal
