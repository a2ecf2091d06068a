#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "removal/record_file/key_table.h"
#include "removal/record_file/line_reader.h"
#include "removal/record_file/record_fields.h"
#include "removal/filter/record_sink.h"
#include "removal/run_failure.h"

namespace removal {

// A WP record whose key is taken but not decided on yet.
struct TakenRecord {
    std::string_view line;
    std::string_view key;
    std::uint64_t hash = 0;
    std::uint64_t lineNumber = 0;
};

// Keeps the first WP record of every key. The records of a block go in
// batches through two passes: the first takes each key and its hash and
// fetches its table slot; the second decides them in order, fetching the
// stored key a slot leads to a few records ahead. So with thousands of keys
// the lookups wait for memory side by side rather than one after another.
// Records are decided strictly in source order, exactly as one at a time
// would be: a failure is raised at its own record, after everything before
// it is decided.
class RecordFilter {
public:
    RecordFilter(RecordSink& sink, KeyTable& keys) noexcept : sink_(sink), keys_(keys) {}

    // The header, the source's first line: kept whole, never examined.
    Flow keepHeader(const LineStart& line, LineReader& reader) {
        sink_.beginLine(line.bytes, reader.lineNumber());
        return finishLine(line, reader);
    }

    // Decides the lines that end inside a block: keeps the records with a
    // new key.
    Flow decideBlock(const BlockLines& lines) {
        for (std::size_t next = 0; next < lines.count;) {
            std::size_t taken = 0;
            SplitOutcome failure = SplitOutcome::Split;
            std::uint64_t failureLine = 0;
            // First pass: keys and hashes of up to a batch of records.
            for (; next < lines.count && taken < batchSize; ++next) {
                const LineMark& mark = lines.marks[next];
                const std::string_view line(lines.data + mark.start, mark.end - mark.start);
                if (!isWpRecord(line)) continue;
                TakenRecord& record = batch_[taken];
                record.line = line;
                if (mark.commaCount != format::commasNeeded || !keyInPlace(line.data(), mark.commaAt, record.key)) {
                    failure = takeExactly(record, mark, scratch_[taken]);
                    if (failure != SplitOutcome::Split) {
                        failureLine = lines.firstNumber + next;
                        break;
                    }
                }
                record.lineNumber = lines.firstNumber + next;
                record.hash = keys_.hashOf(record.key);
                keys_.prefetchSlot(record.hash);
                ++taken;
            }
            // Second pass: decide them in order.
            for (std::size_t k = 0; k < taken && k < entryDistance; ++k) keys_.prefetchEntry(batch_[k].hash);
            for (std::size_t k = 0; k < taken; ++k) {
                if (k + entryDistance < taken) keys_.prefetchEntry(batch_[k + entryDistance].hash);
                const TakenRecord& record = batch_[k];
                if (isNew(record.key, record.hash, record.lineNumber) &&
                    sink_.keep(record.line, record.lineNumber) == Flow::Stop)
                    return Flow::Stop;
            }
            if (failure != SplitOutcome::Split) raise(failure, failureLine);
        }
        return Flow::Continue;
    }

    // Decides a whole record whose encoded key is known: keeps it when the
    // key is new.
    Flow decideKnown(std::string_view line, std::string_view key, std::uint64_t lineNumber) {
        if (!isNew(key, keys_.hashOf(key), lineNumber)) return Flow::Continue;
        return sink_.keep(line, lineNumber);
    }

    // Decides a line that nextLine() gave, maybe only its start, and finishes
    // it: a kept record streams through to its end, anything else is
    // skipped. A record too long to be whole has its five commas within its
    // start, or else fails whatever follows.
    Flow decideCrossing(const LineStart& line, LineReader& reader) {
        if (!isWpRecord(line.bytes)) return skip(line, reader);
        FirstCommas commas;
        reader.firstCommas(commas);
        std::string_view key;
        SplitOutcome outcome = encodedKeyAt(line.bytes, commas, scratch_[0], key);
        // Fewer than five commas in the start, none of them too far out: a
        // comma further on stands too far out; no more commas, too few.
        if (outcome == SplitOutcome::TooFewFields && !line.whole) {
            const bool commaFurtherOn = reader.restHasComma();
            if (reader.stopped()) return Flow::Stop;
            if (commaFurtherOn) outcome = SplitOutcome::PositionOverflow;
        }
        if (outcome != SplitOutcome::Split) raise(outcome, reader.lineNumber());
        if (!isNew(key, keys_.hashOf(key), reader.lineNumber())) return skip(line, reader);
        sink_.beginLine(line.bytes, reader.lineNumber());
        return finishLine(line, reader);
    }

    // Whether no kept line is half handed to the sink, and the header is
    // through: where the run may stop.
    bool atLineBoundary() const noexcept { return headerKept_ && !lineOpen_; }

private:
    static constexpr std::size_t batchSize = 32;
    static constexpr std::size_t entryDistance = 8;

    // Hands the rest of a kept line that was not whole to the sink, and its end.
    Flow finishLine(const LineStart& line, LineReader& reader) {
        lineOpen_ = true;
        if (!line.whole) reader.streamRest([this](std::string_view piece) {
            sink_.continueLine(piece);
            return true;
        });
        lineOpen_ = false;
        headerKept_ = true;
        return sink_.endLine();
    }

    static Flow skip(const LineStart& line, LineReader& reader) {
        if (!line.whole) reader.skipRest();
        return reader.stopped() ? Flow::Stop : Flow::Continue;
    }

    // Everything the per-line path leaves: commas not all in the line's first
    // 64 bytes, a key to be trimmed, and records that fail.
    [[gnu::noinline]] static SplitOutcome takeExactly(TakenRecord& record, const LineMark& mark,
                                                      std::string& scratch) {
        FirstCommas commas;
        if (mark.commaCount == LineMark::commasUnknown) {
            commas = findFirstCommas(record.line);
        } else {
            commas.count = mark.commaCount;
            for (std::size_t k = 0; k < format::commasNeeded; ++k) commas.index[k] = mark.commaAt[k];
        }
        return encodedKeyAt(record.line, commas, scratch, record.key);
    }

    [[noreturn]] void raise(SplitOutcome failure, std::uint64_t lineNumber) const {
        if (failure == SplitOutcome::PositionOverflow) throw positionOverflow(lineNumber);
        throw recordTooFewFields(lineNumber);
    }

    // Whether the record is to be kept; enters its key in the table if so.
    bool isNew(std::string_view key, std::uint64_t hash, std::uint64_t lineNumber) {
        if (keys_.findEncoded(key, hash) != 0) return false;
        if (keys_.full()) throw keyTableFull(lineNumber);
        keys_.addEncoded(key, hash);
        return true;
    }

    RecordSink& sink_;
    KeyTable& keys_;
    bool headerKept_ = false;
    bool lineOpen_ = false;
    std::array<TakenRecord, batchSize> batch_;
    std::array<std::string, batchSize> scratch_;  // for the rare keys with spaces to trim
};

// Decides every line that the reader gives from where it stands to its end,
// or until the sink or the source stops it.
Flow decideLines(LineReader& reader, RecordFilter& filter);

}  // namespace removal
