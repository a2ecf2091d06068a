// The dialogs' texts, character for character, as both windows show them.
#include <gtest/gtest.h>

#include <string>

#include "window_core/dialog_texts.h"

namespace {

// Checks each dialog text constant from window_core against its expected wording, one
// parameterized case per text; the running text is checked on its own, since the window builds it
// from two pieces around the source file's name.
struct TextCase {
    const char* name;
    const char* text;
    std::string expected;
};

class DialogTexts : public testing::TestWithParam<TextCase> {};

// The constant is a const char* and the expectation a std::string, so EXPECT_EQ compares
// characters, not pointers.
TEST_P(DialogTexts, AreTheProgramsOwn) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// The name lambda gives each case its name field, so a failing case reports as, for example,
// Texts/DialogTexts.Cancel.
INSTANTIATE_TEST_SUITE_P(
    Texts, DialogTexts,
    testing::Values(TextCase{"ChooseSource", window_core::chooseSourceTitle, "Выбрать исходный файл"},
                    TextCase{"ChooseResult", window_core::chooseResultTitle, "Выбрать итоговый файл"},
                    TextCase{"Stopping", window_core::stoppingText, "Удаление прерывается…"},
                    TextCase{"Waiting", window_core::waitingText, "Ожидание ответа файловой системы…"},
                    TextCase{"BarName", window_core::barName, "Прочитано из исходного файла"},
                    TextCase{"Cancel", window_core::cancelCaption, "Отмена"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(DialogTexts, RunningTextNamesTheSourceInQuotes) {
    EXPECT_EQ(std::string(window_core::runningBefore) + "ddd.txt" + window_core::runningAfter,
              "Идёт удаление дублей из файла «ddd.txt».");
}

}  // namespace
