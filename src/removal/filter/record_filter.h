#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "removal/record_file/key_table.h"
#include "removal/record_file/line_reader.h"
#include "removal/record_file/line_writer.h"
#include "removal/record_file/record_fields.h"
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
    // `keptLineNumbers`, when given, hears the number of every line kept.
    RecordFilter(LineWriter& writer, KeyTable& keys, const std::filesystem::path& sourcePath,
                 std::vector<std::uint64_t>* keptLineNumbers = nullptr)
        : writer_(writer), keys_(keys), sourcePath_(sourcePath), keptLineNumbers_(keptLineNumbers) {}

    // Decides the lines that end inside a block: writes the records with a
    // new key.
    void filterBlock(const BlockLines& lines) {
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
                if (decide(record.key, record.hash, record.lineNumber)) writer_.writeLine(record.line);
            }
            if (failure != SplitOutcome::Split) raise(failure, failureLine);
        }
    }

    // Decides a whole record whose encoded key is known: writes it when the
    // key is new.
    void keepIfNew(std::string_view line, std::string_view key, std::uint64_t lineNumber) {
        if (decide(key, keys_.hashOf(key), lineNumber)) writer_.writeLine(line);
    }

    // Takes and decides a line that nextLine() gave: maybe only its start. A
    // kept record is written as far as that start goes, and true returned:
    // the caller writes the rest and the line's end. A record too long to be
    // whole has its five commas within its start, or else fails whatever
    // follows.
    bool takeCrossing(const LineStart& line, LineReader& reader) {
        if (!isWpRecord(line.bytes)) return false;
        FirstCommas commas;
        reader.firstCommas(commas);
        std::string_view key;
        SplitOutcome outcome = encodedKeyAt(line.bytes, commas, scratch_[0], key);
        // Fewer than five commas in the start, none of them too far out: a
        // comma further on stands too far out; no more commas, too few.
        if (outcome == SplitOutcome::TooFewFields && !line.whole && reader.restHasComma())
            outcome = SplitOutcome::PositionOverflow;
        if (outcome != SplitOutcome::Split) raise(outcome, reader.lineNumber());
        if (!decide(key, keys_.hashOf(key), reader.lineNumber())) return false;
        writer_.write(line.bytes);
        return true;
    }

private:
    static constexpr std::size_t batchSize = 32;
    static constexpr std::size_t entryDistance = 8;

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
        if (failure == SplitOutcome::PositionOverflow) throw positionOverflow(sourcePath_, lineNumber);
        throw recordTooFewFields(sourcePath_, lineNumber);
    }

    // Whether the record is to be kept; enters its key in the table if so.
    bool decide(std::string_view key, std::uint64_t hash, std::uint64_t lineNumber) {
        if (keys_.findEncoded(key, hash) != 0) return false;
        if (keys_.full()) throw keyTableFull(sourcePath_, lineNumber);
        keys_.addEncoded(key, hash);
        if (keptLineNumbers_ != nullptr) keptLineNumbers_->push_back(lineNumber);
        return true;
    }

    LineWriter& writer_;
    KeyTable& keys_;
    const std::filesystem::path& sourcePath_;
    std::vector<std::uint64_t>* keptLineNumbers_;
    std::array<TakenRecord, batchSize> batch_;
    std::array<std::string, batchSize> scratch_;  // for the rare keys with spaces to trim
};

// Decides every line that the reader gives from where it stands to its end:
// writes the records with a new key.
void filterRecordLines(LineReader& reader, LineWriter& writer, RecordFilter& filter);

// Ends a line whose start has been written: streams the rest of a line
// that was not whole, then the terminator.
void writeRest(const LineStart& line, LineReader& reader, LineWriter& writer);

}  // namespace removal
