#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "removal/record_file/block_index.h"
#include "removal/record_file/byte_streams.h"
#include "removal/record_file/record_fields.h"

namespace removal {

// The start of a line: the whole line, or, when it is longer than
// LineReader::decidingPrefix, only its first decidingPrefix bytes. Either is
// enough to decide on the line; the rest of a long one is streamed or skipped.
struct LineStart {
    std::string_view bytes;
    bool whole = true;
};

// The lines that end inside a block, all at once: line k (from 0) is
// data[marks[k].start, marks[k].end) and has number firstNumber + k.
struct BlockLines {
    const char* data = nullptr;
    const LineMark* marks = nullptr;
    std::size_t count = 0;
    std::uint64_t firstNumber = 0;
};

// Cuts a byte stream into lines: a carriage return ends a line, a line feed
// right after it belongs to it, a lone line feed is an ordinary character,
// and the last line needs no terminator. Every other byte passes unchanged.
//
// Reads in blocks and lists each block's line ends and their lines' first
// commas at once (BlockIndex); a line that ends inside its block is handed
// out as a view into the block. A line that crosses into the next block is copied only as
// far as decidingPrefix bytes, so memory never grows with the longest line:
// the caller streams or skips the rest.
class LineReader {
public:
    // Small enough that a block and its marks stay in the processor's cache
    // next to the key table; large enough that reading costs few calls.
    static constexpr std::size_t defaultBlockSize = std::size_t{1} << 18;

    // The bytes of a line that can decide anything about it: the five commas
    // of a record at positions up to 32766, and the byte after, where a comma
    // means the record's commas stand too far out.
    static constexpr std::size_t decidingPrefix = format::lastCommaPosition + 1;

    explicit LineReader(BlockSource& source, std::size_t blockSize = defaultBlockSize,
                        ScanMethod method = bestScanMethod());

    // The next line into `line` if it ends inside the current block, without
    // reading: then every line since the last read stays valid. False, and
    // nothing taken, when the next line needs a read (or there is none).
    bool nextLineInBlock(std::string_view& line) {
        if (lineFeedMayFollow_ || position_ >= filled_) return false;
        const std::size_t lineEnd = index_[nextMark_].end;
        if (lineEnd >= filled_) return false;
        ++lineNumber_;
        lineInBlock_ = true;
        lineBegin_ = position_;
        lineMark_ = nextMark_;
        line = {block_.data() + lineBegin_, lineEnd - lineBegin_};
        finishLineAt(lineEnd);
        return true;
    }

    // Every line from here that ends inside the current block, without
    // reading; the reader moves past them. Their bytes stay valid until the
    // next read of a block. None when the next line needs a read.
    BlockLines takeLinesInBlock() noexcept {
        if (lineFeedMayFollow_ || position_ >= filled_ || nextMark_ >= index_.count()) return {};
        const std::size_t last = index_.count() - 1;
        const BlockLines lines{block_.data(), &index_[nextMark_], last + 1 - nextMark_, lineNumber_ + 1};
        lineNumber_ += lines.count;
        lineInBlock_ = true;
        lineBegin_ = index_[last].start;
        lineMark_ = last;
        nextMark_ = last;
        finishLineAt(index_[last].end);
        return lines;
    }

    // The next line, whatever its length, or false at the end (or at a stop
    // of the source: stopped() tells; a line begun then is dropped). When the line
    // is not whole, the caller must finish it with streamRest() or
    // skipRest() before asking for the next one. The bytes stay valid until
    // the next read of a block.
    bool nextLine(LineStart& line);

    // The first five commas of the line returned last, as far as its bytes
    // returned go. Filled in place: the per-line path copies nothing.
    void firstCommas(FirstCommas& commas) const noexcept {
        if (lineInBlock_) {
            const LineMark& mark = index_[lineMark_];
            if (mark.commaCount != LineMark::commasUnknown) {
                commas.count = mark.commaCount;
                for (std::size_t k = 0; k < format::commasNeeded; ++k) commas.index[k] = mark.commaAt[k];
                return;
            }
            commas = findFirstCommas({block_.data() + lineBegin_, mark.end - lineBegin_});
        } else {
            commas = findFirstCommas(prefix());
        }
    }

    // Hands the rest of a line that was not whole to `piece` (called with a
    // std::string_view, returning whether to go on), block by block, up to
    // its terminator. False when `piece` or the source stopped it: the line
    // is then abandoned and the reader must not be used further.
    template <class Piece>
    bool streamRest(Piece&& piece);

    void skipRest() {
        streamRest([](std::string_view) { return true; });
    }

    // Whether the rest of a line that was not whole holds a comma. Reads only
    // as far as the first one; the reader must not be used further.
    bool restHasComma() {
        bool found = false;
        streamRest([&found](std::string_view bytes) {
            found = std::memchr(bytes.data(), format::fieldSeparator, bytes.size()) != nullptr;
            return !found;
        });
        return found;
    }

    // Starts over on the source, which must now give bytes that follow a
    // carriage return (a line feed first still belongs to it), numbering
    // lines on from `linesBefore`: for a source read in ranges cut after
    // carriage returns.
    void restartAfterReturn(std::uint64_t linesBefore) noexcept;

    // Whether the source stopped the reading.
    bool stopped() const noexcept { return stopped_; }

    // 1-based number of the line returned last; 0 before the first.
    std::uint64_t lineNumber() const noexcept { return lineNumber_; }

    // Bytes read from the source so far.
    std::uint64_t bytesRead() const noexcept { return bytesRead_; }

    // The memory the reader holds, whatever the lines: the block, its marks
    // and the copy of a line's start.
    std::size_t bufferBytes() const noexcept {
        return block_.capacity() + prefix_.capacity() + index_.bufferBytes();
    }

private:
    bool readNextBlock();
    // True when a line starts at position_ (reading blocks as needed and
    // taking the line feed of a terminator that a block boundary cut).
    bool lineStarts();

    // Ends the line at its carriage return, the next mark's.
    void finishLineAt(std::size_t lineEnd) noexcept {
        ++nextMark_;
        position_ = lineEnd + 1;
        if (position_ < filled_) {
            if (block_[position_] == format::lineFeed) ++position_;
        } else {
            lineFeedMayFollow_ = true;
        }
    }

    std::string_view prefix() const noexcept { return {prefix_.data(), prefixSize_}; }

    BlockSource& source_;
    std::size_t blockSize_;
    std::vector<char> block_;  // blockSize_ bytes, then room for the marking to read past them
    BlockIndex index_;
    std::size_t nextMark_ = 0;  // the mark of the first carriage return at or after position_
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t bytesRead_ = 0;
    bool sourceExhausted_ = false;
    bool stopped_ = false;
    // The block ended right after a carriage return: a line feed that starts
    // the next block still belongs to that terminator.
    bool lineFeedMayFollow_ = false;

    // The line returned last: inside the block, or its start copied to prefix_.
    bool lineInBlock_ = false;
    std::size_t lineBegin_ = 0;
    std::size_t lineMark_ = 0;
    std::vector<char> prefix_;  // decidingPrefix bytes, allocated once
    std::size_t prefixSize_ = 0;
    std::uint64_t lineNumber_ = 0;
};

template <class Piece>
bool LineReader::streamRest(Piece&& piece) {
    for (;;) {
        // At the end: the last line, without a terminator.
        if (position_ >= filled_ && !readNextBlock()) return !stopped_;
        const std::size_t lineEnd = index_[nextMark_].end;
        if (lineEnd > position_ && !piece(std::string_view(block_.data() + position_, lineEnd - position_)))
            return false;
        if (lineEnd < filled_) {
            finishLineAt(lineEnd);
            return true;
        }
        position_ = filled_;
    }
}

}  // namespace removal
