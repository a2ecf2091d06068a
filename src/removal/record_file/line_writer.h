#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "removal/record_file/byte_streams.h"
namespace removal {

// Writes lines each followed by carriage return and line feed, through one
// large buffer. A line may also come in pieces (write, then endLine), so
// that a long one streams through without being held whole.
class LineWriter {
public:
    static constexpr std::size_t defaultBufferSize = std::size_t{1} << 20;

    explicit LineWriter(ByteSink& sink, std::size_t bufferSize = defaultBufferSize);

    void writeLine(std::string_view line) {
        write(line);
        endLine();
    }
    // A piece of the line being written, and the line's end.
    void write(std::string_view bytes);
    void endLine();

    // Hands the buffered bytes to the sink. After the sink has failed, the
    // buffer is dropped, so that a later flush never writes a torn line.
    void flush();

    // The same, after a failure that interrupted a line: only the lines that
    // were ended. (A line longer than the buffer may have reached the sink in
    // part already; wholeLineBytes() tells where the whole lines end.)
    void flushWholeLines();

    // Bytes of the lines ended so far, terminators included.
    std::uint64_t wholeLineBytes() const noexcept { return wholeLineBytes_; }
    // Whether a line has been begun and not ended yet.
    bool lineOpen() const noexcept { return lineOpen_; }

private:
    void append(const char* data, std::size_t size) noexcept;

    ByteSink& sink_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::size_t usedByWholeLines_ = 0;  // the buffer's bytes up to the last line end
    std::uint64_t bytesWritten_ = 0;    // handed to write() and endLine()
    std::uint64_t wholeLineBytes_ = 0;
    bool lineOpen_ = false;
};

}  // namespace removal
