// The progress dialog's words: sizes, the share read, the time left, and the
// pace, which waits until reading has gone on steadily; all with times the
// test sets. The same in both windows, so tested once, on both systems.
#include "texts/progress_texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

using texts::ReadingPace;

struct SizeCase {
    const char* name;
    std::uint64_t bytes;
    std::string text;
};

constexpr std::uint64_t k = 1024;

class Sizes : public testing::TestWithParam<SizeCase> {};

TEST_P(Sizes, ReadAsPeopleReadThem) { EXPECT_EQ(texts::sizeText(GetParam().bytes), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Texts, Sizes,
    testing::Values(SizeCase{"Nothing", 0, "0 байт"}, SizeCase{"OneByte", 1, "1 байт"},
                    SizeCase{"TwoToFourBytes", 2, "2 байта"}, SizeCase{"FiveBytes", 5, "5 байт"},
                    SizeCase{"TwelveToFourteen", 12, "12 байт"}, SizeCase{"TwentyTwo", 22, "22 байта"},
                    SizeCase{"NinetyOne", 91, "91 байт"}, SizeCase{"HundredTwelve", 112, "112 байт"},
                    SizeCase{"Bytes", 1023, "1023 байта"}, SizeCase{"OneKB", k, "1,0 КБ"},
                    SizeCase{"ADecimalBelowTen", 7 * k + k / 2, "7,5 КБ"}, SizeCase{"WholeFromTen", 10 * k, "10 КБ"},
                    SizeCase{"Megabytes", 120 * k* k, "120 МБ"}, SizeCase{"JustBelowTheNextUnit", 1023 * k, "1023 КБ"},
                    SizeCase{"RoundsIntoTheNextUnit", 1024 * k - 1, "1,0 МБ"},
                    SizeCase{"Gigabytes", 2458 * k* k, "2,4 ГБ"}, SizeCase{"NearlyTenReadsTen", 10199 * k* k, "10 ГБ"},
                    SizeCase{"Terabytes", 3 * k* k* k* k, "3,0 ТБ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShareRead, NamesWhatWasReadOfTheWhole) {
    EXPECT_EQ(texts::readText(120 * k * k, 2458 * k * k), "Прочитано 120 МБ из 2,4 ГБ");
    // A file that grew while it was read counts as read in full.
    EXPECT_EQ(texts::readText(5 * k * k, 4 * k * k), "Прочитано 4,0 МБ из 4,0 МБ");
}

struct TimeCase {
    const char* name;
    int seconds;
    std::string text;
};

class TimeLeft : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeLeft, IsRoundedAsSpoken) {
    EXPECT_EQ(texts::timeLeftText(std::chrono::seconds(GetParam().seconds)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TimeLeft,
    testing::Values(TimeCase{"NoneLeftReadsASecond", 0, "около 1 с"}, TimeCase{"Seconds", 7, "около 7 с"},
                    TimeCase{"ToFiveFromTen", 43, "около 45 с"}, TimeCase{"AMinute", 58, "около 1 мин"},
                    TimeCase{"MinutesAndSeconds", 83, "около 1 мин 20 с"}, TimeCase{"WholeMinutes", 178, "около 3 мин"},
                    TimeCase{"MinutesOnlyFromTen", 754, "около 13 мин"}, TimeCase{"AnHour", 3590, "около 1 ч"},
                    TimeCase{"HoursAndMinutes", 7500, "около 2 ч 5 мин"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pace, NamesTheSpeedAndTheTimeLeft) {
    constexpr double megabyte = 1024.0 * 1024.0;
    EXPECT_EQ(texts::paceText(45 * megabyte, static_cast<std::uint64_t>(45 * megabyte * 80)),
              "45 МБ/с, осталось около 1 мин 20 с");
    EXPECT_EQ(texts::paceText(45 * megabyte, 0), "45 МБ/с");
}

TEST(Pace, WaitsUntilReadingIsSteady) {
    ReadingPace pace;
    const auto at = [](double seconds) {
        return ReadingPace::Clock::time_point{} +
               std::chrono::duration_cast<ReadingPace::Clock::duration>(std::chrono::duration<double>(seconds));
    };
    // Nothing read yet (a slow open): no pace, however long.
    pace.note(at(0), 0);
    pace.note(at(10), 0);
    EXPECT_FALSE(pace.bytesPerSecond());
    // The first bytes; a pace only two seconds of reading later.
    pace.note(at(10), 1000);
    pace.note(at(11), 2000);
    EXPECT_FALSE(pace.bytesPerSecond());
    pace.note(at(11.999), 2999);
    EXPECT_FALSE(pace.bytesPerSecond());
    pace.note(at(12), 3000);
    ASSERT_TRUE(pace.bytesPerSecond().has_value());
    EXPECT_EQ(*pace.bytesPerSecond(), 1000.0);
    // Over the last five seconds only: after a change of speed, the new one.
    for (int second = 13; second <= 20; ++second) pace.note(at(second), 3000 + (second - 12) * 4000ull);
    EXPECT_EQ(*pace.bytesPerSecond(), 4000.0);
}

}  // namespace
