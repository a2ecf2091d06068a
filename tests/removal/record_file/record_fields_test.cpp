/*
 * Checks the parsing of WP records. isWpRecord looks at the first two bytes. splitFields, and the
 * throwing splitRecordFields, cut out the first five comma-separated fields or report too few
 * fields or a comma past the last allowed position. The record key is built from fields 2 to 4 and
 * compared byte for byte, with only outer spaces trimmed. encodedKeyAt, working from the commas
 * findFirstCommas found, must match encodeKey of the split key.
 */
#include "removal/record_file/record_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "removal/run_failure.h"

namespace {

using removal::FailureKind;
using removal::RecordFields;
using removal::SplitOutcome;

struct WpCase {
    const char* line;
    bool isRecord;
};

class IsWpRecordTest : public ::testing::TestWithParam<WpCase> {};

TEST_P(IsWpRecordTest, ChecksTheFirstTwoCharactersExactly) {
    EXPECT_EQ(removal::isWpRecord(GetParam().line), GetParam().isRecord) << '"' << GetParam().line << '"';
}

// Only an exact uppercase "WP" at byte 0 counts: "WP" alone and "WPT" do, while any change of case
// or a leading space or tab does not.
INSTANTIATE_TEST_SUITE_P(Lines, IsWpRecordTest,
                         ::testing::Values(WpCase{"WP,a,b,c,d,", true}, WpCase{"WP", true}, WpCase{"WPT,x", true},
                                           WpCase{"W", false}, WpCase{"", false}, WpCase{" WP,a,b,c,d,", false},
                                           WpCase{"wp,a,b,c,d,", false}, WpCase{"Wp,a,b,c,d,", false},
                                           WpCase{"wP,a,b,c,d,", false}, WpCase{"\tWP", false}));

struct SplitCase {
    const char* name;
    std::string line;
    SplitOutcome outcome;
    std::array<std::string, 5> fields;  // when split
};

// A WP record whose fifth comma stands at the 1-based position `position`.
std::string fifthCommaAt(std::size_t position) {
    // The prefix "WP,a,b,c," is 9 bytes, so position 32765 adds 32755 'd's and puts the fifth
    // comma at 0-based index 32764.
    std::string line = "WP,a,b,c,";
    line += std::string(position - line.size() - 1, 'd');
    return line + ",tail";
}

// A WP record whose first comma stands at `position`.
std::string firstCommaAt(std::size_t position) {
    // "WP" and position − 3 'x's fill the first position − 1 bytes: firstCommaAt(32766) gives
    // 32763 'x's and a comma at 0-based index 32765, followed by four more commas.
    return "WP" + std::string(position - 3, 'x') + ",a,b,c,d,";
}

// The split limit lies between 32766 and 32767: a fifth comma at 32766 still splits, while one at
// 32767 overflows. A comma past the limit counts as overflow only when it exists, so
// OnlyCommaAt32766 and OnlyCommaAt32765 find no further comma and report too few fields instead.
// Spaces around a field are trimmed, but tabs and inner spaces are kept, and fields after the
// fifth are ignored.
const SplitCase splitCases[] = {
    {"Plain", "WP,a,b,c,d,", SplitOutcome::Split, {"WP", "a", "b", "c", "d"}},
    {"SpacesTrimmed", "WP , a ,  b ,c  ,   d,", SplitOutcome::Split, {"WP", "a", "b", "c", "d"}},
    {"TabsKept", "WP,\ta,b\t,c,d,", SplitOutcome::Split, {"WP", "\ta", "b\t", "c", "d"}},
    {"InnerSpacesKept", "WP,a,b  c,c,d,", SplitOutcome::Split, {"WP", "a", "b  c", "c", "d"}},
    {"EmptyFields", "WP,,,,,", SplitOutcome::Split, {"WP", "", "", "", ""}},
    {"OnlySpaces", "WP,  ,   , , ,", SplitOutcome::Split, {"WP", "", "", "", ""}},
    {"TailIgnored", "WPT,y,b,c,d,z,rest,more", SplitOutcome::Split, {"WPT", "y", "b", "c", "d"}},
    {"FourCommas", "WP,a,b,c,d", SplitOutcome::TooFewFields, {}},
    {"NoComma", "WP", SplitOutcome::TooFewFields, {}},
    {"FourCommasLongLine", "WP,a,b,c," + std::string(40000, 'd'), SplitOutcome::TooFewFields, {}},
    {"FifthCommaAt32765", fifthCommaAt(32765), SplitOutcome::Split, {"WP", "a", "b", "c", std::string(32755, 'd')}},
    {"FifthCommaAt32766", fifthCommaAt(32766), SplitOutcome::Split, {"WP", "a", "b", "c", std::string(32756, 'd')}},
    {"FifthCommaAt32767", fifthCommaAt(32767), SplitOutcome::PositionOverflow, {}},
    {"FifthCommaAt32768", fifthCommaAt(32768), SplitOutcome::PositionOverflow, {}},
    // The first comma fits; the search for the second starts at 32767 and
    // finds its comma beyond the last allowed position.
    {"FirstCommaAt32766", firstCommaAt(32766), SplitOutcome::PositionOverflow, {}},
    {"OnlyCommaAt32766", "WP" + std::string(32763, 'x') + ",", SplitOutcome::TooFewFields, {}},
    {"FirstCommaAt32767", firstCommaAt(32767), SplitOutcome::PositionOverflow, {}},
    {"OnlyCommaAt32765", "WP" + std::string(32762, 'x') + ",abc", SplitOutcome::TooFewFields, {}},
};

class SplitFieldsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, SplitsOrFailsAsTheFormatSays) {
    const SplitCase& splitCase = GetParam();
    RecordFields fields;
    // Both entry points are checked: splitFields, which returns the outcome, and on success the
    // throwing splitRecordFields, which must give the same fields.
    ASSERT_EQ(removal::splitFields(splitCase.line, fields), splitCase.outcome);
    if (splitCase.outcome == SplitOutcome::Split) {
        const RecordFields thrown = removal::splitRecordFields(splitCase.line);
        for (std::size_t k = 0; k < fields.size(); ++k) {
            EXPECT_EQ(fields[k], splitCase.fields[k]) << "field " << k;
            EXPECT_EQ(thrown[k], splitCase.fields[k]) << "field " << k;
        }
        return;
    }
    // On failure the throwing form must raise a RunFailure whose kind matches the outcome, and
    // recordKeyOf must throw as well.
    const FailureKind expected = splitCase.outcome == SplitOutcome::TooFewFields ? FailureKind::RecordTooFewFields
                                                                                 : FailureKind::PositionOverflow;
    try {
        removal::splitRecordFields(splitCase.line);
        FAIL() << "no failure raised";
    } catch (const removal::RunFailure& failure) {
        EXPECT_EQ(failure.kind(), expected);
    }
    EXPECT_THROW(removal::recordKeyOf(splitCase.line), removal::RunFailure);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitFieldsTest, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    const char* first;
    const char* second;
    bool equal;
};

class RecordKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RecordKeyTest, ComparesFieldsTwoToFourByteForByte) {
    const KeyCase& keyCase = GetParam();
    EXPECT_EQ(removal::recordKeyOf(keyCase.first) == removal::recordKeyOf(keyCase.second), keyCase.equal);
}

// Keys ignore fields 0 and 1 and everything after field 4, and trim only outer spaces. "bc,,d" and
// "b,c,d" differ, so the key keeps its field boundaries rather than joining the bytes.
INSTANTIATE_TEST_SUITE_P(
    Pairs, RecordKeyTest,
    ::testing::Values(KeyCase{"Same", "WP,a,b,c,d,", "WP,a,b,c,d,", true},
                      KeyCase{"OuterSpacesTrimmed", "WP,a,  b ,c,d,", "WP,a,b,c,d,", true},
                      KeyCase{"TailIgnored", "WP,a,b,c,d,rest,more", "WP,a,b,c,d,", true},
                      KeyCase{"FieldsZeroAndOneIgnored", "WP,x,b,c,d,", "WPT,y,b,c,d,z", true},
                      KeyCase{"CaseCounts", "WP,a,B,c,d,", "WP,a,b,c,d,", false},
                      KeyCase{"InnerSpacesCount", "WP,a,b c,d,e,", "WP,a,b  c,d,e,", false},
                      KeyCase{"TabsCount", "WP,a,\tb,c,d,", "WP,a,b,c,d,", false},
                      KeyCase{"FieldBoundariesCount", "WP,a,bc,,d,", "WP,a,b,c,d,", false},
                      KeyCase{"LastFieldCounts", "WP,a,b,c,d,", "WP,a,b,c,e,", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The per-line key takes the record's own bytes when nothing needs trimming
// and builds it otherwise; either way it is the encoding of recordKeyOf.
class EncodedKeyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EncodedKeyTest, EqualsTheEncodingOfTheSplitKey) {
    const std::string line = GetParam();
    std::string scratch;
    std::string_view encoded;
    // encodedKeyAt works from the comma positions findFirstCommas gives and may use scratch; the
    // view it returns must equal encodeKey of the key that recordKeyOf splits out.
    ASSERT_EQ(removal::encodedKeyAt(line, removal::findFirstCommas(line), scratch, encoded), SplitOutcome::Split);
    EXPECT_EQ(encoded, removal::encodeKey(removal::recordKeyOf(line).view()));
}

// The lines put a space at each edge of fields 2 to 4 in turn, and add empty, all-space and
// tab-edged fields, so that both the borrowed key and the built key are exercised.
INSTANTIATE_TEST_SUITE_P(Lines, EncodedKeyTest,
                         ::testing::Values("WP,a,b,c,d,", "WP,a,,,,", "WP , a , b,c,d ,tail", "WP,a, b,c,d,",
                                           "WP,a,b ,c,d,", "WP,a,b, c,d,", "WP,a,b,c ,d,", "WP,a,b,c, d,",
                                           "WP,a,b,c,d ,", "WP,a,  ,  ,  ,", "WP,a,b\t,\tc,d,", "WP,a, ,c, ,"));

TEST(RecordKey, IsFieldsTwoThreeAndFour) {
    // Field 2, " b ", is trimmed to "b"; the "a" in field 1 and the "e" after field 4 play no
    // part.
    EXPECT_EQ(removal::recordKeyOf("WP,a, b ,c,d,e"), removal::RecordKey("b", "c", "d"));
}

}  // namespace
