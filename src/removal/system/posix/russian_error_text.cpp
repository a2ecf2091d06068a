/*
 * Turns an errno value into a fixed Russian phrase by a linear scan of a constant table of number
 * and text pairs, returning the first match or nothing. The table is built at compile time, so
 * entries such as EDQUOT and ESTALE exist only where the platform defines them.
 */
#include "removal/system/posix/russian_error_text.h"

#include <cerrno>

namespace removal {

namespace {

// One table row; the text is a string literal with static storage, so rows own nothing and the
// table can be constexpr.
struct ErrorWords {
    int errorNumber;
    const char* text;
};

// Searched in order, so that values one system gives two names (EAGAIN and
// EWOULDBLOCK, ENOTSUP and EOPNOTSUPP) may both stand here. Each text
// follows "…: " in a failure report and ends before its full stop.
constexpr ErrorWords table[] = {
    {ENOENT, "нет такого файла или папки"},
    {EACCES, "нет прав доступа"},
    {EPERM, "действие не разрешено"},
    {EROFS, "файловая система доступна только для чтения"},
    {ENOSPC, "на диске нет свободного места"},
#ifdef EDQUOT
    {EDQUOT, "превышена дисковая квота"},
#endif
    {EIO, "ошибка ввода-вывода"},
    {EFBIG, "файл слишком велик"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ELOOP, "слишком много символических ссылок подряд"},
    {EISDIR, "это папка"},
    {ENOTDIR, "часть пути — не папка"},
    {EBUSY, "устройство или файл заняты"},
    {ETXTBSY, "файл занят: он выполняется как программа"},
    {EMFILE, "программа открыла слишком много файлов"},
    {ENFILE, "в системе открыто слишком много файлов"},
    {ENOMEM, "не хватает памяти"},
    {EAGAIN, "ресурс временно недоступен"},
    {EWOULDBLOCK, "ресурс временно недоступен"},
#ifdef ESTALE
    {ESTALE, "файл на сетевом диске больше недоступен"},
#endif
    {ENXIO, "нет такого устройства или адреса"},
    {ENODEV, "нет такого устройства"},
    {EEXIST, "файл уже существует"},
    {EXDEV, "файлы на разных файловых системах"},
    {EINVAL, "недопустимый аргумент"},
    {EINTR, "вызов прерван"},
    {EBADF, "неверный дескриптор файла"},
    {ETIMEDOUT, "время ожидания истекло"},
    {ENOTCONN, "нет соединения с файловой системой"},
    {ENOTSUP, "действие не поддерживается"},
    {EOPNOTSUPP, "действие не поддерживается"},
    {EOVERFLOW, "значение слишком велико"},
    {ENOSYS, "функция не реализована"},
    {EPIPE, "канал закрыт"},
    {ESPIPE, "недопустимое перемещение по файлу"},
};

}  // namespace

std::optional<std::string> russianErrorText(int errorNumber) {
    // Where EWOULDBLOCK equals EAGAIN, a lookup of either stops at the EAGAIN row, so the later
    // row is never reached. Its text is the same anyway.
    for (const ErrorWords& words : table)
        if (words.errorNumber == errorNumber) return std::string(words.text);
    // Also returned for zero, negative numbers and any errno not listed.
    return std::nullopt;
}

}  // namespace removal
