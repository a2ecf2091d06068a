#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace texts {

// The progress dialog's texts, the same in every window: UTF-8, plain C++.

// A size as people read it: "512 байт", "2 байта", "7,5 КБ", "120 МБ",
// "2,4 ГБ"; one decimal below ten units, whole units from ten on; units of
// 1024. Also the file dialog's sizes.
std::string sizeText(std::uint64_t bytes);

// "Прочитано 120 МБ из 2,4 ГБ". A file that grew while it was read counts as
// read in full.
std::string readText(std::uint64_t bytesConsumed, std::uint64_t sourceSize);

// "около 5 с", "около 1 мин 20 с", "около 2 ч 5 мин".
std::string timeLeftText(std::chrono::seconds left);

// "45 МБ/с, осталось около 1 мин 20 с".
std::string paceText(double bytesPerSecond, std::uint64_t bytesLeft);

// How fast a run reads, from what it had read at the times it was looked at.
// Says nothing until reading has gone on steadily for a while, so that the
// first blocks make no wild guess; then the rate over the last few seconds.
class ReadingPace {
public:
    using Clock = std::chrono::steady_clock;

    void note(Clock::time_point at, std::uint64_t bytesConsumed);
    std::optional<double> bytesPerSecond() const;

    static constexpr std::chrono::seconds steadyAfter{2};  // of reading, since the first bytes
    static constexpr std::chrono::seconds window{5};       // the rate is taken over this much

private:
    struct Sample {
        Clock::time_point at;
        std::uint64_t bytes;
    };
    std::optional<Sample> firstBytes_;
    std::deque<Sample> recent_;
};

}  // namespace texts
