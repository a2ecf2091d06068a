// The progress dialog's running text, made of two halves around the source's
// name. The dialogs' fixed texts are read where the windows show them (the
// long-run and progress tests, the Wine end-to-end test).
#include <gtest/gtest.h>

#include <string>

#include "texts/dialog_texts.h"

namespace {

TEST(DialogTexts, RunningTextNamesTheSourceInQuotes) {
    EXPECT_EQ(std::string(texts::runningBefore) + "ddd.txt" + texts::runningAfter,
              "Идёт удаление дублей из файла «ddd.txt».");
}

}  // namespace
