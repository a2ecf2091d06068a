/*
 * Turns byte counts, rates and remaining time into short Russian progress texts, and measures the
 * reading pace from timed samples. `sizeText` feeds `readText` and `paceText`; `paceText` divides
 * the bytes left by the rate and hands the seconds to `timeLeftText`. `ReadingPace` takes samples
 * through `note`, and `bytesPerSecond` measures across the samples it keeps, giving nothing until
 * reading has gone on for `steadyAfter`.
 */
#include "window/progress_texts.h"

#include <algorithm>
#include <cmath>

namespace window {

namespace {

// "2,4" or "120": a decimal comma, as Russian writes it.
QString amount(double value) {
    // 9.95 or more would print as "10,0", so it goes to the whole number instead: 2.44 gives
    // "2,4", 119.6 gives "120".
    if (value < 9.95) return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    return QString::number(static_cast<qint64>(std::llround(value)));
}

}  // namespace

QString sizeText(std::uint64_t bytes) {
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    if (bytes < 1024) return QStringLiteral("%1 байт").arg(bytes);
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Past 1023,5 of a unit it reads better in the next one.
    while (value >= 1023.5 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return amount(value) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

QString readText(std::uint64_t bytesConsumed, std::uint64_t sourceSize) {
    // Clamped so the count read never shows more than the size.
    return QString::fromUtf8("Прочитано %1 из %2")
        .arg(sizeText(std::min(bytesConsumed, sourceSize)), sizeText(sourceSize));
}

QString timeLeftText(std::chrono::seconds left) {
    // Zero or negative time still reads "около 1 с".
    const auto seconds = std::max<std::int64_t>(left.count(), 1);
    if (seconds < 60) {
        // Under ten seconds to the second, then to five.
        const auto shown = seconds < 10 ? seconds : (seconds + 2) / 5 * 5;
        return shown < 60 ? QString::fromUtf8("около %1 с").arg(shown) : QString::fromUtf8("около 1 мин");
    }
    if (seconds < 3600) {
        // To ten seconds while under ten minutes, then to the minute.
        if (seconds < 600) {
            // 125 becomes 130: "около 2 мин 10 с".
            const auto rounded = (seconds + 5) / 10 * 10;
            const auto minutes = rounded / 60;
            const auto rest = rounded % 60;
            return rest == 0 ? QString::fromUtf8("около %1 мин").arg(minutes)
                             : QString::fromUtf8("около %1 мин %2 с").arg(minutes).arg(rest);
        }
        // 3590 rounds to 60 minutes: "около 1 ч".
        const auto minutes = (seconds + 30) / 60;
        return minutes < 60 ? QString::fromUtf8("около %1 мин").arg(minutes) : QString::fromUtf8("около 1 ч");
    }
    const auto minutes = (seconds + 30) / 60;
    const auto hours = minutes / 60;
    const auto rest = minutes % 60;
    return rest == 0 ? QString::fromUtf8("около %1 ч").arg(hours)
                     : QString::fromUtf8("около %1 ч %2 мин").arg(hours).arg(rest);
}

QString paceText(double bytesPerSecond, std::uint64_t bytesLeft) {
    QString text = sizeText(static_cast<std::uint64_t>(std::llround(bytesPerSecond))) + QString::fromUtf8("/с");
    if (bytesPerSecond > 0 && bytesLeft > 0) {
        // Rounded up, so a fraction of a second left shows as 1.
        const auto left = std::chrono::seconds(static_cast<std::int64_t>(std::ceil(static_cast<double>(bytesLeft) / bytesPerSecond)));
        text += QString::fromUtf8(", осталось ") + timeLeftText(left);
    }
    return text;
}

void ReadingPace::note(Clock::time_point at, std::uint64_t bytesConsumed) {
    if (bytesConsumed == 0) return;
    // The first sample with bytes: `steadyAfter` counts from when reading began.
    if (!firstBytes_) firstBytes_ = Sample{at, bytesConsumed};
    recent_.push_back({at, bytesConsumed});
    // Keep one sample at or before the window's start, to measure from.
    while (recent_.size() > 2 && recent_[1].at <= at - window) recent_.pop_front();
}

std::optional<double> ReadingPace::bytesPerSecond() const {
    if (!firstBytes_ || recent_.size() < 2) return std::nullopt;
    const Sample& last = recent_.back();
    if (last.at - firstBytes_->at < steadyAfter) return std::nullopt;
    const Sample& from = recent_.front();
    const std::chrono::duration<double> span = last.at - from.at;
    if (span.count() <= 0) return std::nullopt;
    // From 1 MB at 0 s to 6 MB at 5 s gives 1 MB per second.
    return static_cast<double>(last.bytes - from.bytes) / span.count();
}

}  // namespace window
