/*
 * Buffers lines for a byte sink and ends each with a carriage return and a line feed. It also
 * tracks how much of the buffer and of the byte count hold only ended lines, so that
 * flushWholeLines can drop a line cut off by a failure.
 */
#include "removal/record_file/line_writer.h"

#include <cstring>

#include "removal/record_file/record_format.h"

namespace removal {

namespace {
constexpr char terminator[] = {format::carriageReturn, format::lineFeed};
}

// The buffer holds at least the two terminator bytes, so endLine always fits them after one flush.
LineWriter::LineWriter(ByteSink& sink, std::size_t bufferSize)
    : sink_(sink), buffer_(bufferSize < sizeof terminator ? sizeof terminator : bufferSize) {}

void LineWriter::append(const char* data, std::size_t size) noexcept {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
}

void LineWriter::write(std::string_view bytes) {
    lineOpen_ = true;
    bytesWritten_ += bytes.size();
    if (bytes.size() > buffer_.size() - used_) {
        flush();
        if (bytes.size() > buffer_.size()) {
            // Longer than the whole buffer: straight through.
            sink_.writeAll(bytes.data(), bytes.size());
            return;
        }
    }
    append(bytes.data(), bytes.size());
}

void LineWriter::endLine() {
    if (sizeof terminator > buffer_.size() - used_) flush();
    append(terminator, sizeof terminator);
    usedByWholeLines_ = used_;
    bytesWritten_ += sizeof terminator;
    wholeLineBytes_ = bytesWritten_;
    lineOpen_ = false;
}

void LineWriter::flush() {
    usedByWholeLines_ = 0;
    if (used_ == 0) return;
    const std::size_t size = used_;
    // used_ is cleared before writeAll, so if the sink throws, the buffered bytes are already
    // dropped.
    used_ = 0;
    sink_.writeAll(buffer_.data(), size);
}

void LineWriter::flushWholeLines() {
    // Cutting used_ back drops the bytes of the unended line: with used_ at 90 and whole lines up
    // to 60, only 60 bytes are written.
    used_ = usedByWholeLines_;
    flush();
}

}  // namespace removal
