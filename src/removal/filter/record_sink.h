#pragma once

#include <cstdint>
#include <string_view>

namespace removal {

// Whether the filter goes on: a sink or a source may stop it at a line
// boundary, which it reports to its caller instead of throwing.
enum class Flow { Continue, Stop };

// Where the filter puts the lines it keeps: the header, then each record
// with a new key, in the order of the source. Line numbers count source lines
// from 1 (the header's is 1). The run writes them to its result; the second
// half keeps them in memory; tests look at them.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // A whole line to keep.
    virtual Flow keep(std::string_view line, std::uint64_t lineNumber) = 0;
    // A line to keep that is too long to hold at once: its start, then the
    // rest in pieces, then its end.
    virtual void beginLine(std::string_view start, std::uint64_t lineNumber) = 0;
    virtual void continueLine(std::string_view piece) = 0;
    virtual Flow endLine() = 0;
};

}  // namespace removal
