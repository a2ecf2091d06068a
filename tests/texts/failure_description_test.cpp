// Failure descriptions name a file as typed and, when the path is relative,
// the folder it was taken in: a program started from the desktop menu works
// in the home folder, and the user must learn where it looked.
#include "removal/run_failure.h"
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <unistd.h>

#include "removal/record_file/key_table.h"
#include "removal/removal_command.h"
#include "support/fake_view.h"
#include "support/temp_folder.h"

namespace {

using removal::FailureKind;
using removal::RunFailure;
using testing_support::FakeView;
using testing_support::TempFolder;
using testing_support::writeFile;

// Runs the test inside a fresh folder and goes back afterwards.
class InAFolder {
public:
    // folder_ is declared first, so it exists before current_path moves into it. Because members
    // are destroyed in reverse order, it is removed only after the destructor has moved back out.
    InAFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.path()); }
    ~InAFolder() { std::filesystem::current_path(previous_); }
    InAFolder(const InAFolder&) = delete;
    InAFolder& operator=(const InAFolder&) = delete;
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::filesystem::path previous_;
};

// One row of the table: the typed source and result names, the expected failure kind and text, and
// the line number the failure must carry (0 where it has none).
struct DescriptionCase {
    const char* name;
    const char* source;  // "{F}" stands for the folder
    const char* result;
    FailureKind kind;
    const char* description;
    std::uint64_t lineNumber = 0;
};

// Rows with a relative path expect the folder named in the text. Rows made absolute with "{F}/"
// expect no folder.
const DescriptionCase descriptionCases[] = {
    {"SourceNotFoundRelative", "missing.txt", "ddd_new.txt", FailureKind::SourceNotFound,
     "Исходный файл «missing.txt» не найден в папке «{F}»."},
    {"SourceNotFoundInASubfolder", "sub/missing.txt", "ddd_new.txt", FailureKind::SourceNotFound,
     "Исходный файл «sub/missing.txt» не найден в папке «{F}»."},
    {"SourceNotFoundAbsolute", "{F}/missing.txt", "ddd_new.txt", FailureKind::SourceNotFound,
     "Исходный файл «{F}/missing.txt» не найден."},
    {"SourceUnreadableRelative", "folder", "ddd_new.txt", FailureKind::SourceUnreadable,
     "Не удаётся прочитать исходный файл «folder» в папке «{F}»: это папка, а не файл."},
    {"ResultInAMissingFolderRelative", "ddd.txt", "nofolder/ddd_new.txt", FailureKind::ResultNotCreatable,
     "Не удаётся создать итоговый файл «nofolder/ddd_new.txt» в папке «{F}»: нет папки, в которой он должен быть."},
    {"ResultInAMissingFolderAbsolute", "ddd.txt", "{F}/nofolder/ddd_new.txt", FailureKind::ResultNotCreatable,
     "Не удаётся создать итоговый файл «{F}/nofolder/ddd_new.txt»: нет папки, в которой он должен быть."},
    {"ResultIsTheSourceRelative", "ddd.txt", "./ddd.txt", FailureKind::ResultAlreadyOpen,
     "Итоговый файл «./ddd.txt» в папке «{F}» — это тот же файл, что открыт как исходный. Исходный файл не "
     "изменён."},
    {"SourceEmptyRelative", "empty.txt", "ddd_new.txt", FailureKind::SourceEmpty,
     "Исходный файл «empty.txt» в папке «{F}» пуст: в нём нет даже строки заголовка."},
    {"BadRecordRelative", "bad.txt", "ddd_new.txt", FailureKind::RecordTooFewFields,
     "Строка 2 исходного файла «bad.txt» в папке «{F}»: в записи WP меньше пяти запятых, а ей нужно пять. Записи "
     "до этой строки в итоговом файле.",
     2},
};

// Replaces every "{F}", resuming the search after the inserted folder so that inserted text is
// never searched again. For example, "{F}/x" with folder "/tmp/a" gives "/tmp/a/x".
std::string withFolder(std::string text, const std::string& folder) {
    for (std::size_t at = text.find("{F}"); at != std::string::npos; at = text.find("{F}", at + folder.size()))
        text.replace(at, 3, folder);
    return text;
}

class Descriptions : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(Descriptions, NameTheFileAndTheFolderOfARelativePath) {
    const DescriptionCase& description = GetParam();
    InAFolder folder;
    const std::string path = folder.path().string();
    writeFile(folder.path() / "ddd.txt", "H\r\nWP,1,a,b,c,\r\n");
    writeFile(folder.path() / "empty.txt", "");
    writeFile(folder.path() / "bad.txt", "H\r\nWP,1\r\n");
    std::filesystem::create_directory(folder.path() / "folder");
    FakeView view;
    view.texts[0] = withFolder(description.source, path);
    view.texts[1] = withFolder(description.result, path);
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    try {
        // Every row must fail; a run that returns reaches FAIL.
        removal::runRemoval(view);
        FAIL() << "no failure raised";
    } catch (const RunFailure& raised) {
        EXPECT_EQ(raised.kind(), description.kind);
        EXPECT_EQ(texts::failureDescription(raised), withFolder(description.description, path));
        // The fields the description was made of.
        const bool aboutTheSource =
            description.kind != FailureKind::ResultNotCreatable && description.kind != FailureKind::ResultAlreadyOpen;
        const std::filesystem::path typed = withFolder(aboutTheSource ? description.source : description.result, path);
        EXPECT_EQ(raised.path(), typed);
        // Only the bad-record row expects a line number: 2, the WP line after the header.
        EXPECT_EQ(raised.lineNumber(), description.lineNumber);
    }
}

// Each case is named from its row, for example
// Failures/Descriptions.NameTheFileAndTheFolderOfARelativePath/SourceEmptyRelative.
INSTANTIATE_TEST_SUITE_P(Failures, Descriptions, ::testing::ValuesIn(descriptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTableFullDescription, TakesItsNumbersFromTheTable) {
    RunFailure full = removal::keyTableFull(7);
    full.withPath("/d/ddd.txt");
    const std::string text = texts::failureDescription(full);
    // The expected numbers come from KeyTable::capacity rather than literals, so the test follows
    // any change to the table's size.
    EXPECT_NE(text.find(std::to_string(removal::KeyTable::capacity + 1) + "-м"), std::string::npos) << text;
    EXPECT_NE(text.find("первые " + std::to_string(removal::KeyTable::capacity) + " записей"), std::string::npos)
        << text;
}

// A failure keeps what it is about beside its text: the reason and the
// system's error number as well as the file.
TEST(FailureFields, KeepReasonAndSystemError) {
    // EIO must come back unchanged, and its system text must appear inside the description.
    const RunFailure unreadable = removal::sourceUnreadable("/d/ddd.txt", removal::FailureReason::SystemError, EIO);
    EXPECT_EQ(unreadable.reason(), removal::FailureReason::SystemError);
    EXPECT_EQ(unreadable.systemError(), EIO);
    EXPECT_NE(texts::failureDescription(unreadable).find(texts::systemErrorText(EIO)), std::string::npos);

    // A reason given without a system error keeps 0 as its error.
    const RunFailure locked = removal::resultNotCreatable("/d/r.txt", removal::FailureReason::TakenByAnotherProgram);
    EXPECT_EQ(locked.systemError(), 0);
    EXPECT_EQ(texts::failureDescription(locked),
              "Не удаётся создать итоговый файл «/d/r.txt»: файл занят другой программой.");

    // A write failure after another failure names both and keeps its own fields.
    RunFailure record = removal::recordTooFewFields(9);
    record.withPath("/d/ddd.txt");
    const RunFailure later =
        removal::writeFailedAfter(removal::writeFailed("/d/r.txt", ENOSPC), std::make_exception_ptr(record));
    EXPECT_EQ(later.kind(), FailureKind::WriteFailed);
    EXPECT_EQ(later.path(), "/d/r.txt");
    EXPECT_EQ(later.systemError(), ENOSPC);
    EXPECT_NE(texts::failureDescription(later).find("В записи WP мало полей. Строка 9"), std::string::npos)
        << texts::failureDescription(later);

    // The same failure met again, as a full disk is, is told once.
    const RunFailure again = removal::writeFailedAfter(
        removal::writeFailed("/d/r.txt", ENOSPC), std::make_exception_ptr(removal::writeFailed("/d/r.txt", ENOSPC)));
    EXPECT_EQ(again, removal::writeFailed("/d/r.txt", ENOSPC));
    EXPECT_FALSE(again.earlier());
}

// Walks the text with mbrlen under C.UTF-8, then restores the caller's LC_CTYPE. Where that locale
// is missing, it returns true, so the check passes instead of failing.
bool isUtf8(const std::string& text) {
    std::mbstate_t state{};
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because the string setlocale returns may be overwritten by the next setlocale call.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) return true;  // nothing to check with
    std::size_t at = 0;
    bool valid = true;
    while (at < text.size()) {
        const std::size_t length = std::mbrlen(text.data() + at, text.size() - at, &state);
        // -1 marks an invalid sequence and -2 one cut off at the end of the text. A result of 0 is
        // a NUL byte, stepped over as one byte.
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            valid = false;
            break;
        }
        at += length == 0 ? 1 : length;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return valid;
}

// The window shows the system's text as UTF-8, whatever the locale.
TEST(SystemErrorText, IsReadableUtf8) {
    // Besides four named errors, 0 and 4095 must also give non-empty UTF-8 text.
    for (const int error : {ENOSPC, EACCES, EIO, EFBIG, 0, 4095}) {
        const std::string text = texts::systemErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_TRUE(isUtf8(text)) << error << ": " << text;
    }
}

}  // namespace
