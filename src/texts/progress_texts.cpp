/*
 * Formats reading progress for the progress dialog: sizes in Russian units with a decimal comma,
 * the read-of-total line, and the rate with a rough time left. ReadingPace collects samples of
 * bytes read over time. It gives a rate only after a settling period, measured over a sliding
 * window of recent samples.
 */
#include "texts/progress_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace texts {

namespace {

// "2,4" or "120": a decimal comma, as Russian writes it.
std::string amount(double value) {
    // Below 9,95 one decimal is shown; from there "%.1f" would give "10,0", so a whole number is
    // shown instead: 2.43 reads "2,4", 123.6 reads "124".
    if (value < 9.95) {
        char text[16];
        std::snprintf(text, std::size(text), "%.1f", value);
        std::string shown = text;
        std::replace(shown.begin(), shown.end(), '.', ',');
        return shown;
    }
    return std::to_string(std::llround(value));
}

// "байт" after 1, 5 to 20, 21, 25…; "байта" after 2 to 4, 22 to 24, ….
const char* bytesWord(std::uint64_t bytes) {
    const std::uint64_t last = bytes % 10;
    const std::uint64_t lastTwo = bytes % 100;
    // For example, 23 gives "байта", while 13, 111 and 25 give "байт".
    return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "байта" : "байт";
}

}  // namespace

std::string sizeText(std::uint64_t bytes) {
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    // Under 1 KiB the exact count is shown with its word: 5 gives "5 байт".
    if (bytes < 1024) return std::to_string(bytes) + ' ' + bytesWord(bytes);
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Past 1023,5 of a unit it reads better in the next one.
    while (value >= 1023.5 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return amount(value) + ' ' + units[unit];
}

std::string readText(std::uint64_t bytesConsumed, std::uint64_t sourceSize) {
    // Bytes consumed are capped at the source size, so the line never shows more read than the
    // source holds.
    return "Прочитано " + sizeText(std::min(bytesConsumed, sourceSize)) + " из " + sizeText(sourceSize);
}

std::string timeLeftText(std::chrono::seconds left) {
    // A zero or negative estimate shows as about one second.
    const auto seconds = std::max<std::int64_t>(left.count(), 1);
    const auto about = [](std::int64_t number, const char* unit) { return "около " + std::to_string(number) + unit; };
    if (seconds < 60) {
        // Under ten seconds to the second, then to five.
        const auto shown = seconds < 10 ? seconds : (seconds + 2) / 5 * 5;
        return shown < 60 ? about(shown, " с") : "около 1 мин";
    }
    if (seconds < 3600) {
        // To ten seconds while under ten minutes, then to the minute.
        if (seconds < 600) {
            // For example, 125 s rounds to 130 and reads "около 2 мин 10 с"; 595 s rounds to 600
            // and reads "около 10 мин".
            const auto rounded = (seconds + 5) / 10 * 10;
            const auto minutes = rounded / 60;
            const auto rest = rounded % 60;
            return rest == 0 ? about(minutes, " мин") : about(minutes, " мин ") + std::to_string(rest) + " с";
        }
        const auto minutes = (seconds + 30) / 60;
        return minutes < 60 ? about(minutes, " мин") : "около 1 ч";
    }
    // For example, 5430 s is (5430+30)/60 = 91 minutes, which reads "около 1 ч 31 мин".
    const auto minutes = (seconds + 30) / 60;
    const auto hours = minutes / 60;
    const auto rest = minutes % 60;
    return rest == 0 ? about(hours, " ч") : about(hours, " ч ") + std::to_string(rest) + " мин";
}

std::string paceText(double bytesPerSecond, std::uint64_t bytesLeft) {
    // The rate is always shown. Time left needs a positive rate and bytes still to read, and is
    // rounded up to whole seconds.
    std::string text = sizeText(static_cast<std::uint64_t>(std::llround(bytesPerSecond))) + "/с";
    if (bytesPerSecond > 0 && bytesLeft > 0) {
        const auto left =
            std::chrono::seconds(static_cast<std::int64_t>(std::ceil(static_cast<double>(bytesLeft) / bytesPerSecond)));
        text += ", осталось " + timeLeftText(left);
    }
    return text;
}

void ReadingPace::note(Clock::time_point at, std::uint64_t bytesConsumed) {
    // Zero-byte samples are skipped, so the settling period counts from the first bytes actually
    // read.
    if (bytesConsumed == 0) return;
    if (!firstBytes_) firstBytes_ = Sample{at, bytesConsumed};
    recent_.push_back({at, bytesConsumed});
    // Keep one sample at or before the window's start, to measure from.
    while (recent_.size() > 2 && recent_[1].at <= at - window) recent_.pop_front();
}

std::optional<double> ReadingPace::bytesPerSecond() const {
    if (!firstBytes_ || recent_.size() < 2) return std::nullopt;
    const Sample& last = recent_.back();
    // No rate is given until steadyAfter has passed since the first bytes; after that it runs from
    // the oldest kept sample to the newest.
    if (last.at - firstBytes_->at < steadyAfter) return std::nullopt;
    const Sample& from = recent_.front();
    const std::chrono::duration<double> span = last.at - from.at;
    if (span.count() <= 0) return std::nullopt;
    return static_cast<double>(last.bytes - from.bytes) / span.count();
}

}  // namespace texts
