#include "crash_explorer.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "crash_states.h"
#include "oracle/simple_removal.h"
#include "removal/filter_run.h"
#include "support/small_runs.h"
#include "support/temp_folder.h"

namespace crash_tests {

namespace {

using testing_support::readFile;
using testing_support::writeFile;

const std::string sourceName = "ddd.txt";
const std::string resultName = "ddd_new.txt";
const std::string secondName = "second_name.txt";

// Records of 1500 keys over 3000 lines, some of them not records: about
// 100 KiB of source, 50 KiB of result, so that blocks of 4 KiB make many
// crash points.
std::string sourceBytes() {
    std::string bytes = "Header of the source\r\n";
    for (int line = 0; line < 3000; ++line) {
        if (line % 17 == 5) {
            bytes += "RT,not a record," + std::to_string(line) + "\r\n";
            continue;
        }
        bytes += "WP," + std::to_string(line) + ", k" + std::to_string(line * 7 % 1500) + " ,b,c,tail\r\n";
    }
    return bytes;
}

// Longer than the new result, so that a result written over in place must lose its tail.
std::string oldResultBytes() {
    std::string bytes = "Old header\r\n";
    for (int line = 0; line < 3000; ++line) bytes += "WP,old," + std::to_string(line) + ",x,y,\r\n";
    return bytes;
}

class StoppingProgress final : public removal::RunProgress {
public:
    explicit StoppingProgress(int after) : after_(after) {}
    bool blockRead(std::uint64_t, std::uint64_t) override { return after_ < 0 || seen_++ < after_; }

private:
    int after_;
    int seen_ = 0;
};

// What a copy of `copied` over `old`, in place and front to back, may leave
// after a power cut: its length the one or the other, and each 4 KiB block
// the copied bytes up to some point and the old ones after it.
bool copiedOver(std::string_view bytes, const std::string& old, const std::string& copied) {
    if (bytes.size() != old.size() && bytes.size() != copied.size()) return false;
    for (std::size_t start = 0; start < bytes.size(); start += crashBlock) {
        const std::size_t end = std::min<std::size_t>(start + crashBlock, bytes.size());
        std::size_t cut = start;
        while (cut < end && cut < copied.size() && bytes[cut] == copied[cut]) ++cut;
        if (cut < end && (end > old.size() || bytes.compare(cut, end - cut, old, cut, end - cut) != 0)) return false;
    }
    return true;
}

bool wholeLinesOf(std::string_view bytes, const std::string& expected) {
    return expected.starts_with(bytes) && (bytes.empty() || bytes.ends_with("\r\n"));
}

std::string shown(const std::optional<std::string_view>& bytes, const std::string& expected, const std::string& old) {
    if (!bytes) return "no result";
    std::string text = std::to_string(bytes->size()) + " bytes";
    if (*bytes == expected) return text + ", the new result";
    if (*bytes == old) return text + ", the old result";
    std::size_t common = 0;
    while (common < bytes->size() && common < expected.size() && (*bytes)[common] == expected[common]) ++common;
    return text + ", the new result's first " + std::to_string(common) + " then other bytes";
}

}  // namespace

Exploration explore(const RunKind& kind, SkippedSync skipped, std::uint64_t statesPerPoint) {
    testing_support::TempFolder folder;
    const std::string source = sourceBytes();
    const std::string expected = oracle::removeDuplicates(source).result;
    const std::string old = kind.oldResult ? oldResultBytes() : std::string();
    writeFile(folder / sourceName, source);
    if (kind.oldResult) writeFile(folder / resultName, old);
    if (kind.secondName) std::filesystem::create_hard_link(folder / resultName, folder / secondName);

    const std::unique_ptr<Recorder> recording = startRecording(folder.path(), RecordedRun{kind.room, skipped});
    const DiskBefore before{recording->names(), recording->contents()};

    Exploration found;
    bool succeeded = false;
    std::optional<removal::ResultState> left;
    {
        const removal::system::UsingSystem using_(recording->system());
        removal::FilterRun run(testing_support::smallRunSettings(kind.inHalves));
        StoppingProgress progress(kind.stopAfterBlocks);
        try {
            run.openSource(folder / sourceName);
            run.createResult(folder / resultName);
            const removal::FilterOutcome outcome = run.filterRecords(progress);
            found.inHalves = outcome.inHalves;
            if (outcome.cancelled) {
                left = outcome.resultUntouched ? removal::ResultState::AsBefore : removal::ResultState::WholeLines;
                found.ending = "cancelled";
            } else {
                succeeded = true;
                found.ending = "success";
            }
        } catch (const removal::RunFailure& failure) {
            left = failure.resultState();
            found.ending = "failure " + std::to_string(static_cast<int>(failure.kind())) + ", result state " +
                           std::to_string(static_cast<int>(failure.resultState()));
        }
    }
    const std::optional<std::string> finalBytes =
        std::filesystem::exists(folder / resultName) ? std::optional(readFile(folder / resultName)) : std::nullopt;
    const std::optional<std::string> oldOrNone = kind.oldResult ? std::optional(old) : std::nullopt;
    const bool inPlace = kind.secondName;
    const std::vector<Effect>& effects = recording->effects();

    // What the result may hold at a crash point; at the end, what the run told.
    const auto allowed = [&](const std::optional<std::string_view>& bytes, bool atEnd) {
        if (atEnd) {
            if (succeeded) return bytes == expected;
            switch (*left) {
            case removal::ResultState::AsBefore: return bytes == oldOrNone;
            case removal::ResultState::NoneMade: return !bytes.has_value();
            case removal::ResultState::Complete: return bytes == expected;
            case removal::ResultState::WholeLines:
                return bytes.has_value() && bytes == finalBytes && wholeLinesOf(*bytes, expected);
            case removal::ResultState::NewLinesThenOldTail: return false;
            }
        }
        if (bytes == oldOrNone || bytes == expected) return true;
        if (!bytes) return false;
        // A full disk made the run empty the old result for the new lines.
        if (kind.room && !inPlace && bytes->empty()) return true;
        // The lines that fitted, where the run ended with them.
        if (left == removal::ResultState::WholeLines && finalBytes && *bytes == *finalBytes) return true;
        // In place, during the copy over the old result.
        return inPlace && finalBytes && copiedOver(*bytes, old, *finalBytes);
    };

    // A seed of the kind's own, the same on every machine.
    std::uint64_t seed = 14695981039346656037u;
    for (const char* letter = kind.name; *letter != '\0'; ++letter)
        seed = (seed ^ static_cast<unsigned char>(*letter)) * 1099511628211u;
    std::mt19937_64 random(seed);
    const std::vector<std::string> names = {sourceName, resultName, secondName};
    for (std::size_t point = 0; point <= effects.size(); ++point) {
        const bool atEnd = point == effects.size();
        const CrashPoint crash(before, effects, point, platformCrashRules());
        ++found.points;
        found.states += visitStates(crash, statesPerPoint, random, names, [&](const FolderState& state) {
            const std::optional<std::string_view> result = state.at(resultName);
            std::string broken;
            if (state.at(sourceName) != source) {
                broken = "the source changed";
            } else if (!allowed(result, atEnd)) {
                broken = "the result holds " + shown(result, expected, old);
            } else if (inPlace && state.at(secondName) != result) {
                broken = "the result's second name holds other bytes";
            }
            if (broken.empty()) return;
            if (found.broken++ == 0)
                found.firstBroken = std::string(kind.name) + ": crash after " + std::to_string(point) + " of " +
                                    std::to_string(effects.size()) +
                                    " effects (last: " + (point > 0 ? effects[point - 1].call : "none") +
                                    "), run ended in " + found.ending + ": " + broken;
        });
    }
    return found;
}

}  // namespace crash_tests
