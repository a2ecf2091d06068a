/*
 * Turns byte counts, durations and reading speeds into the Russian progress phrases of a run, and
 * measures that speed. sizeText picks the unit and amount writes its number; readText and paceText
 * build whole lines from it, and paceText adds timeLeftText's rounded estimate. ReadingPace keeps
 * the first sample that has bytes and a sliding list of recent ones. note is called as reading
 * goes on, and bytesPerSecond answers only once reading has lasted steadyAfter, measured over
 * about the last window.
 */
#include "window_win32/progress_texts.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>

namespace window_win32 {

namespace {

// "2,4" or "120": a decimal comma, as Russian writes it.
std::wstring amount(double value) {
    // 9,94 prints as "9,9"; from 9,95 on, "%.1f" would print "10,0", so the whole number is taken
    // instead (llround gives 10).
    if (value < 9.95) {
        wchar_t text[16];
        std::swprintf(text, std::size(text), L"%.1f", value);
        std::wstring shown = text;
        std::replace(shown.begin(), shown.end(), L'.', L',');
        return shown;
    }
    return std::to_wstring(std::llround(value));
}

}  // namespace

std::wstring sizeText(std::uint64_t bytes) {
    static const wchar_t* const units[] = {L"КБ", L"МБ", L"ГБ", L"ТБ"};
    // Under 1024 plain bytes are shown: 1000 gives "1000 байт".
    if (bytes < 1024) return std::to_wstring(bytes) + L" байт";
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Past 1023,5 of a unit it reads better in the next one.
    while (value >= 1023.5 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return amount(value) + L' ' + units[unit];
}

std::wstring readText(std::uint64_t bytesConsumed, std::uint64_t sourceSize) {
    // The consumed count is clamped, so it is never shown above the size.
    return L"Прочитано " + sizeText(std::min(bytesConsumed, sourceSize)) + L" из " + sizeText(sourceSize);
}

std::wstring timeLeftText(std::chrono::seconds left) {
    // Zero or a negative estimate shows as one second.
    const auto seconds = std::max<std::int64_t>(left.count(), 1);
    const auto about = [](std::int64_t number, const wchar_t* unit) { return L"около " + std::to_wstring(number) + unit; };
    if (seconds < 60) {
        // Under ten seconds to the second, then to five.
        const auto shown = seconds < 10 ? seconds : (seconds + 2) / 5 * 5;
        return shown < 60 ? about(shown, L" с") : L"около 1 мин";
    }
    if (seconds < 3600) {
        // To ten seconds while under ten minutes, then to the minute.
        if (seconds < 600) {
            // 125 s rounds to 130, "около 2 мин 10 с"; 595 rounds to 600, rest 0, "около 10 мин".
            const auto rounded = (seconds + 5) / 10 * 10;
            const auto minutes = rounded / 60;
            const auto rest = rounded % 60;
            return rest == 0 ? about(minutes, L" мин") : about(minutes, L" мин ") + std::to_wstring(rest) + L" с";
        }
        const auto minutes = (seconds + 30) / 60;
        return minutes < 60 ? about(minutes, L" мин") : L"около 1 ч";
    }
    // 5430 s gives 5460 / 60 = 91 minutes, "около 1 ч 31 мин"; 3629 s gives 60 minutes, "около 1
    // ч".
    const auto minutes = (seconds + 30) / 60;
    const auto hours = minutes / 60;
    const auto rest = minutes % 60;
    return rest == 0 ? about(hours, L" ч") : about(hours, L" ч ") + std::to_wstring(rest) + L" мин";
}

std::wstring paceText(double bytesPerSecond, std::uint64_t bytesLeft) {
    std::wstring text = sizeText(static_cast<std::uint64_t>(std::llround(bytesPerSecond))) + L"/с";
    // No estimate at zero speed or with nothing left; the time left is rounded up to whole
    // seconds.
    if (bytesPerSecond > 0 && bytesLeft > 0) {
        const auto left =
            std::chrono::seconds(static_cast<std::int64_t>(std::ceil(static_cast<double>(bytesLeft) / bytesPerSecond)));
        text += L", осталось " + timeLeftText(left);
    }
    return text;
}

void ReadingPace::note(Clock::time_point at, std::uint64_t bytesConsumed) {
    // Samples before the first byte are dropped, so time spent opening counts neither for
    // steadyAfter nor for the speed.
    if (bytesConsumed == 0) return;
    if (!firstBytes_) firstBytes_ = Sample{at, bytesConsumed};
    recent_.push_back({at, bytesConsumed});
    // Keep one sample at or before the window's start, to measure from.
    while (recent_.size() > 2 && recent_[1].at <= at - window) recent_.pop_front();
}

std::optional<double> ReadingPace::bytesPerSecond() const {
    if (!firstBytes_ || recent_.size() < 2) return std::nullopt;
    const Sample& last = recent_.back();
    // Until steadyAfter has passed since the first bytes there is no speed.
    if (last.at - firstBytes_->at < steadyAfter) return std::nullopt;
    const Sample& from = recent_.front();
    const std::chrono::duration<double> span = last.at - from.at;
    // Equal times would divide by zero.
    if (span.count() <= 0) return std::nullopt;
    return static_cast<double>(last.bytes - from.bytes) / span.count();
}

}  // namespace window_win32
