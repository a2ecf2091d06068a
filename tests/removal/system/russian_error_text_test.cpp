// System reasons read in the program's own Russian whatever the locale: the
// suite runs once under C.UTF-8, where the system's texts are English, and
// once under ru_RU.UTF-8, where they are the system's Russian.
#include "removal/system/posix/russian_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <system_error>

#include "removal/run_failure.h"
#include "texts/failure_texts.h"

namespace {

// The locale that the environment names, as the window sets it at start.
class InTheUsersLocale : public testing::Environment {
public:
    void SetUp() override {
        const char* chosen = std::setlocale(LC_ALL, "");
        ASSERT_NE(chosen, nullptr) << "the environment names a locale this system lacks";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

[[maybe_unused]] testing::Environment* const usersLocale = testing::AddGlobalTestEnvironment(new InTheUsersLocale);

bool holdsLatinLetter(const std::string& text) {
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

struct ErrorCase {
    const char* name;
    int errorNumber;
    const char* text;
};

class RussianErrorText : public testing::TestWithParam<ErrorCase> {};

TEST_P(RussianErrorText, IsTheProgramsOwnInAnyLocale) {
    const ErrorCase& c = GetParam();
    const std::optional<std::string> own = removal::russianErrorText(c.errorNumber);
    ASSERT_TRUE(own.has_value()) << c.name;
    EXPECT_EQ(*own, c.text);
    // What every failure report shows goes through the same words.
    EXPECT_EQ(texts::systemErrorText(c.errorNumber), c.text);
    EXPECT_FALSE(holdsLatinLetter(*own)) << *own;
    // It stands between ": " and the report's full stop.
    EXPECT_NE(own->back(), '.');
    EXPECT_NE(own->back(), ' ');
    EXPECT_NE(own->front(), ' ');
}

const ErrorCase errorCases[] = {
    {"ENOENT", ENOENT, "нет такого файла или папки"},
    {"EACCES", EACCES, "нет прав доступа"},
    {"EPERM", EPERM, "действие не разрешено"},
    {"EROFS", EROFS, "файловая система доступна только для чтения"},
    {"ENOSPC", ENOSPC, "на диске нет свободного места"},
#ifdef EDQUOT
    {"EDQUOT", EDQUOT, "превышена дисковая квота"},
#endif
    {"EIO", EIO, "ошибка ввода-вывода"},
    {"EFBIG", EFBIG, "файл слишком велик"},
    {"ENAMETOOLONG", ENAMETOOLONG, "слишком длинное имя файла"},
    {"ELOOP", ELOOP, "слишком много символических ссылок подряд"},
    {"EISDIR", EISDIR, "это папка"},
    {"ENOTDIR", ENOTDIR, "часть пути — не папка"},
    {"EBUSY", EBUSY, "устройство или файл заняты"},
    {"ETXTBSY", ETXTBSY, "файл занят: он выполняется как программа"},
    {"EMFILE", EMFILE, "программа открыла слишком много файлов"},
    {"ENFILE", ENFILE, "в системе открыто слишком много файлов"},
    {"ENOMEM", ENOMEM, "не хватает памяти"},
    {"EAGAIN", EAGAIN, "ресурс временно недоступен"},
    {"EWOULDBLOCK", EWOULDBLOCK, "ресурс временно недоступен"},
#ifdef ESTALE
    {"ESTALE", ESTALE, "файл на сетевом диске больше недоступен"},
#endif
    {"ENXIO", ENXIO, "нет такого устройства или адреса"},
    {"ENODEV", ENODEV, "нет такого устройства"},
    {"EEXIST", EEXIST, "файл уже существует"},
    {"EXDEV", EXDEV, "файлы на разных файловых системах"},
    {"EINVAL", EINVAL, "недопустимый аргумент"},
    {"EINTR", EINTR, "вызов прерван"},
    {"EBADF", EBADF, "неверный дескриптор файла"},
    {"ETIMEDOUT", ETIMEDOUT, "время ожидания истекло"},
    {"ENOTCONN", ENOTCONN, "нет соединения с файловой системой"},
    {"ENOTSUP", ENOTSUP, "действие не поддерживается"},
    {"EOPNOTSUPP", EOPNOTSUPP, "действие не поддерживается"},
    {"EOVERFLOW", EOVERFLOW, "значение слишком велико"},
    {"ENOSYS", ENOSYS, "функция не реализована"},
    {"EPIPE", EPIPE, "канал закрыт"},
    {"ESPIPE", ESPIPE, "недопустимое перемещение по файлу"},
};

INSTANTIATE_TEST_SUITE_P(FileErrors, RussianErrorText, testing::ValuesIn(errorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Values the program has no words for: the system's own text, still UTF-8,
// and nothing made up.
TEST(RussianErrorTextFallback, LeavesOtherValuesToTheSystem) {
    for (const int error : {0, EDOM, ECHILD, 4095}) {
        EXPECT_FALSE(removal::russianErrorText(error).has_value()) << error;
        const std::string text = texts::systemErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_EQ(text, std::generic_category().message(error)) << error;
    }
}

// A failure report under this locale names the reason in Russian.
TEST(RussianErrorTextFallback, ReachesTheFailureReport) {
    const std::string description = texts::failureDescription(
        removal::resultNotCreatable("/ro/ddd_new.txt", removal::FailureReason::SystemError, EACCES));
    EXPECT_EQ(description, "Не удаётся создать итоговый файл «/ro/ddd_new.txt»: нет прав доступа.");
}

}  // namespace
