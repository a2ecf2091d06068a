/*
 * Splits a block source into lines. A line that ends inside the current block is handed out as a
 * view into it, and one that crosses a block boundary is copied only up to decidingPrefix bytes.
 * readNextBlock refills block_ and has index_ mark its carriage returns; nextMark_ then walks
 * those marks as position_ walks the bytes. lineFeedMayFollow_ carries a cut terminator over a
 * boundary, and lineStarts takes its line feed before a line begins.
 */
#include "removal/record_file/line_reader.h"

#include <algorithm>

namespace removal {

// A block size of zero becomes one, and the buffer is rounded up to a multiple of 64 (100 gives
// 128) plus the bytes the marking may read past the end.
LineReader::LineReader(BlockSource& source, std::size_t blockSize, ScanMethod method)
    : source_(source),
      blockSize_(blockSize == 0 ? 1 : blockSize),
      block_((blockSize_ + 63) / 64 * 64 + BlockIndex::readPastEnd),
      index_(blockSize_, method),
      prefix_(decidingPrefix) {}

void LineReader::restartAfterReturn(std::uint64_t linesBefore) noexcept {
    nextMark_ = 0;
    position_ = 0;
    filled_ = 0;
    bytesRead_ = 0;
    sourceExhausted_ = false;
    stopped_ = false;
    // Set so that a line feed opening the new range is taken as the end of the carriage return
    // that cut it.
    lineFeedMayFollow_ = true;
    lineInBlock_ = false;
    lineBegin_ = 0;
    lineMark_ = 0;
    prefixSize_ = 0;
    lineNumber_ = linesBefore;
}

bool LineReader::readNextBlock() {
    if (sourceExhausted_) return false;
    position_ = 0;
    filled_ = source_.readBlock(block_.data(), blockSize_);
    if (filled_ == 0) {
        sourceExhausted_ = true;
        stopped_ = source_.stopped();
        return false;
    }
    bytesRead_ += filled_;
    // After a carriage return at the last block's end, a line feed here
    // still belongs to it: the first line then starts after it.
    index_.mark(block_.data(), filled_, lineFeedMayFollow_ && block_[0] == format::lineFeed ? 1 : 0);
    nextMark_ = 0;
    return true;
}

bool LineReader::lineStarts() {
    for (;;) {
        if (position_ < filled_) {
            if (lineFeedMayFollow_) {
                lineFeedMayFollow_ = false;
                // Taken only once, because the flag is cleared first: a second line feed starts a
                // line as an ordinary character.
                if (block_[position_] == format::lineFeed) {
                    ++position_;
                    continue;
                }
            }
            return true;
        }
        if (!readNextBlock()) return false;
    }
}

bool LineReader::nextLine(LineStart& line) {
    if (!lineStarts()) return false;
    if (nextLineInBlock(line.bytes)) {
        line.whole = true;
        return true;
    }

    // The line goes on in the next block(s): copy its start, as far as it
    // can decide anything.
    ++lineNumber_;
    lineInBlock_ = false;
    prefixSize_ = 0;
    line.whole = true;
    for (;;) {
        // An end at or past filled_ means this block holds no terminator for the line yet.
        const std::size_t lineEnd = index_[nextMark_].end;
        const std::size_t available = lineEnd - position_;
        const std::size_t room = decidingPrefix - prefixSize_;
        // When more bytes remain than the prefix has room for, the line is cut and position_ stays
        // inside it, for streamRest or skipRest to go on from.
        if (available > room) line.whole = false;
        const std::size_t taken = std::min(available, room);
        std::memcpy(prefix_.data() + prefixSize_, block_.data() + position_, taken);
        prefixSize_ += taken;
        position_ += taken;
        if (!line.whole) break;
        if (lineEnd < filled_) {
            finishLineAt(lineEnd);
            break;
        }
        if (!readNextBlock()) {
            // The line's bytes already copied into prefix_ are not returned.
            if (stopped_) return false;
            break;  // the last line, without a terminator
        }
    }
    line.bytes = prefix();
    return true;
}

}  // namespace removal
