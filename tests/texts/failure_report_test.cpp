// The failure report and the failures' descriptions, made from the values a
// run raises: each kind, reason and state of the result in its own words.
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <ostream>
#include <new>
#include <stdexcept>
#include <string>

#include "removal/run_failure.h"

namespace {

using removal::FailureReason;
using removal::ResultState;
using removal::RunFailure;

// An absolute name on this system: the folder's name of a relative one
// would be the working folder's.
#ifdef _WIN32
const std::string d = "C:\\d\\";
// Windows forms of the same two names: `d` ends with its separator so that `d + "ddd.txt"` is
// already a full path, while `t` has none because it is only ever shown alone, as the temporary
// folder.
const std::string t = "C:\\t";
#else
const std::string d = "/d/";
const std::string t = "/t";
#endif

// What the filter raises, once the run has named the source and said what
// the result holds.
RunFailure ofTheSource(RunFailure failure, ResultState left = ResultState::WholeLines) {
    // The failure is taken by value and changed on that copy, so each table row builds its own.
    // With the default `WholeLines`, a record's description ends by saying that the records before
    // its line are in the result.
    failure.withPath(d + "ddd.txt");
    failure.withResultState(left);
    return failure;
}

// The first failure goes in as an exception_ptr, as a caught failure would. The expected text in
// WriteFailedAfterARecord shows the later failure's description, then the earlier one's short kind
// and its full description.
RunFailure after(RunFailure later, const RunFailure& first) {
    return removal::writeFailedAfter(later, std::make_exception_ptr(first));
}

// One row of the description table: a name for the test, a failure made by removal's own
// factories, and the exact text expected for it.
struct TextCase {
    const char* name;
    RunFailure failure;
    std::string description;
};

// Found by argument-dependent lookup in this namespace, so gtest prints only the row's name when a
// case fails, not the bytes of the struct.
void PrintTo(const TextCase& textCase, std::ostream* out) { *out << textCase.name; }

// The expected texts take the system's own wording for EIO, so they hold whatever that wording is
// on the platform running the test.
const std::string ioError = texts::systemErrorText(EIO);

// The same `writeFailed` with three result states gives three endings: не изменён, не создан and
// неполон. The same holds for `outOfMemory`, where `WholeLines` also says what the incomplete file
// holds.
const TextCase textCases[] = {
    {"SourceNotFound", removal::sourceNotFound(d + "ddd.txt"), "Исходный файл «" + d + "ddd.txt» не найден."},
    {"SourceIsAFolder", removal::sourceUnreadable(d + "x", FailureReason::IsFolder),
     "Не удаётся прочитать исходный файл «" + d + "x»: это папка, а не файл."},
    {"ResultIsAFolder", removal::resultNotCreatable(d + "x", FailureReason::IsFolder),
     "Не удаётся создать итоговый файл «" + d + "x»: это папка."},
    {"SourceChangedResultKept", removal::sourceChanged(d + "ddd.txt", d + "r.txt"),
     "Исходный файл «" + d +
         "ddd.txt» изменился во время работы: другая программа изменила его размер или содержимое, и "
         "прочитанные строки могут быть частью старыми, частью новыми. Итоговый файл «" +
         d + "r.txt» не изменён."},
    {"SourceChangedResultEmptied", removal::sourceChanged(d + "ddd.txt", d + "r.txt", ResultState::WholeLines),
     "Исходный файл «" + d +
         "ddd.txt» изменился во время работы: другая программа изменила его размер или содержимое, и "
         "прочитанные строки могут быть частью старыми, частью новыми. Старый итоговый файл «" +
         d +
         "r.txt» пришлось "
         "опустошить, чтобы на диске хватило места для новых строк: в нём теперь заголовок и записи, записанные до "
         "сбоя."},
    {"ForeignLink", removal::resultThroughForeignLink(d + "r.txt", d + "r.txt", "mallory"),
     "Не удаётся создать итоговый файл «" + d + "r.txt»: «" + d +
         "r.txt» — символическая ссылка пользователя «mallory» в "
         "общей папке, куда может писать любой; по ссылке другого пользователя в такой папке файл не создаётся и не "
         "записывается. Ничего не изменено."},
    {"TemporaryNotWritable", removal::temporaryNotWritable(d + "r.txt", t, EIO),
     "Не удаётся записать временный файл для строк в папке «" + t + "»: " + ioError + ". Итоговый файл «" + d +
         "r.txt» не изменён."},
    {"RecordAlone", removal::recordTooFewFields(2), "В записи WP меньше пяти запятых, а ей нужно пять."},
    {"RecordOfTheSource", ofTheSource(removal::recordTooFewFields(2)),
     "Строка 2 исходного файла «" + d +
         "ddd.txt»: в записи WP меньше пяти запятых, а ей нужно пять. Записи до этой "
         "строки в итоговом файле."},
    {"SourceEmpty", ofTheSource(removal::sourceEmpty(), ResultState::Complete),
     "Исходный файл «" + d + "ddd.txt» пуст: в нём нет даже строки заголовка."},
    // A write that failed says what it left of the result.
    {"WriteFailedOldResultKept", removal::writeFailed(d + "r.txt", EIO, ResultState::AsBefore),
     "Не удаётся записать итоговый файл «" + d + "r.txt»: " + ioError + ". Итоговый файл не изменён."},
    {"WriteFailedNoneMade", removal::writeFailed(d + "r.txt", EIO, ResultState::NoneMade),
     "Не удаётся записать итоговый файл «" + d + "r.txt»: " + ioError + ". Итоговый файл не создан."},
    {"WriteFailedWholeLines", removal::writeFailed(d + "r.txt", EIO, ResultState::WholeLines),
     "Не удаётся записать итоговый файл «" + d + "r.txt»: " + ioError + ". Итоговый файл неполон."},
    {"WriteFailedOldTailLeft", removal::oldTailNotCut(d + "r.txt", EIO),
     "Не удаётся записать итоговый файл «" + d + "r.txt»: " + ioError +
         ". Новые строки записаны целиком, но за ними в файле остался конец прежнего итогового файла."},
    {"FolderGone", removal::resultFolderGone(d + "r.txt"),
     "Не удаётся записать итоговый файл «" + d +
         "r.txt»: его папки больше нет, её удалили или переименовали во время "
         "работы. Итоговый файл не записан."},
    {"WriteFailedAfterARecord",
     after(removal::writeFailed(d + "r.txt", EIO), ofTheSource(removal::recordTooFewFields(9))),
     "Не удаётся записать итоговый файл «" + d + "r.txt»: " + ioError +
         ". Итоговый файл неполон. Это случилось, когда запуск уже прервал другой сбой: В записи WP мало полей. "
         "Строка 9 исходного файла «" +
         d +
         "ddd.txt»: в записи WP меньше пяти запятых, а ей нужно пять. Записи до этой "
         "строки в итоговом файле."},
    // A lack of memory, by what it left.
    {"OutOfMemoryResultKept", removal::outOfMemory(d + "r.txt", ResultState::AsBefore),
     "Не хватило памяти. Итоговый файл «" + d + "r.txt» не изменён."},
    {"OutOfMemoryNoneMade", removal::outOfMemory(d + "r.txt", ResultState::NoneMade),
     "Не хватило памяти. Итоговый файл «" + d + "r.txt» не создан."},
    {"OutOfMemoryWholeLines", removal::outOfMemory(d + "r.txt", ResultState::WholeLines),
     "Не хватило памяти. Итоговый файл «" + d + "r.txt» неполон: в нём заголовок и записи, решённые до сбоя."},
};

// A value-parameterised fixture with no state of its own; each row of `textCases` becomes one
// test.
class FailureTexts : public testing::TestWithParam<TextCase> {};

TEST_P(FailureTexts, DescribeTheFailureFromItsFields) {
    // Only the description is checked here; the kind shown above it is checked by failureReport
    // below.
    EXPECT_EQ(texts::failureDescription(GetParam().failure), GetParam().description);
}

// Each test is named after its row, so the names must be unique and made only of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Values, FailureTexts, testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds an exception_ptr rather than a RunFailure, so the report is tried on anything a run might
// raise, including a value that is not an exception and an empty pointer.
struct ReportCase {
    const char* name;
    std::exception_ptr failure;
    std::string expected;
};

void PrintTo(const ReportCase& reportCase, std::ostream* out) { *out << reportCase.name; }

class FailureReport : public testing::TestWithParam<ReportCase> {};

TEST_P(FailureReport, GivesTheKindThenTheDescription) {
    // The expected report is a kind, a blank line (two newlines) and the description. When nothing
    // can be said beyond the kind, only the kind is given.
    EXPECT_EQ(texts::failureReport(GetParam().failure), GetParam().expected);
}

// A RunFailure gets a kind of its own. Out-of-memory, std exceptions and bad_alloc get the
// unforeseen kind and their text, while an int or an empty pointer get the kind alone. bad_alloc's
// what() varies by library, so the expectation takes it from a fresh one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureReport,
    testing::Values(ReportCase{"RunFailure", std::make_exception_ptr(removal::sourceNotFound(d + "ddd.txt")),
                               "Исходный файл не найден.\n\nИсходный файл «" + d + "ddd.txt» не найден."},
                    // Not a fault of the files: told as unforeseen, with what the result holds.
                    ReportCase{"OutOfMemory",
                               std::make_exception_ptr(removal::outOfMemory(d + "r.txt", ResultState::AsBefore)),
                               "Непредвиденный сбой.\n\nНе хватило памяти. Итоговый файл «" + d + "r.txt» не изменён."},
                    ReportCase{"Exception", std::make_exception_ptr(std::runtime_error("сбой памяти")),
                               "Непредвиденный сбой.\n\nсбой памяти"},
                    ReportCase{"BadAlloc", std::make_exception_ptr(std::bad_alloc()),
                               std::string("Непредвиденный сбой.\n\n") + std::bad_alloc().what()},
                    ReportCase{"NotAnException", std::make_exception_ptr(42), "Непредвиденный сбой."},
                    ReportCase{"Nothing", std::exception_ptr(), "Непредвиденный сбой."}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

}  // namespace
