// The dialogs' texts, character for character, as both windows show them.
#include <gtest/gtest.h>

#include <string>

#include "texts/dialog_texts.h"

namespace {

struct TextCase {
    const char* name;
    const char* text;
    std::string expected;
};

class DialogTexts : public testing::TestWithParam<TextCase> {};

TEST_P(DialogTexts, AreTheProgramsOwn) { EXPECT_EQ(GetParam().text, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Texts, DialogTexts,
                         testing::Values(TextCase{"ChooseSource", texts::chooseSourceTitle, "Выбрать исходный файл"},
                                         TextCase{"ChooseResult", texts::chooseResultTitle, "Выбрать итоговый файл"},
                                         TextCase{"Stopping", texts::stoppingText, "Удаление прерывается…"},
                                         TextCase{"Waiting", texts::waitingText, "Ожидание ответа файловой системы…"},
                                         TextCase{"BarName", texts::barName, "Прочитано из исходного файла"},
                                         TextCase{"Cancel", texts::cancelCaption, "Отмена"}),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(DialogTexts, RunningTextNamesTheSourceInQuotes) {
    EXPECT_EQ(std::string(texts::runningBefore) + "ddd.txt" + texts::runningAfter,
              "Идёт удаление дублей из файла «ddd.txt».");
}

}  // namespace
