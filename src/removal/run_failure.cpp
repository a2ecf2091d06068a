#include "removal/run_failure.h"

#include "removal/record_file/key_table.h"
#include "removal/system/system.h"

namespace removal {

RunFailure::RunFailure(FailureKind kind, const std::string& description)
    : std::runtime_error(description), kind_(kind) {}

FailureKind RunFailure::kind() const noexcept { return kind_; }

const char* failureKindTitle(FailureKind kind) noexcept {
    switch (kind) {
    case FailureKind::SourceNotFound: return "Исходный файл не найден";
    case FailureKind::SourceUnreadable: return "Исходный файл не читается";
    case FailureKind::ResultAlreadyOpen: return "Итоговый файл совпадает с исходным";
    case FailureKind::ResultNotCreatable: return "Итоговый файл не создаётся";
    case FailureKind::SourceEmpty: return "Исходный файл пуст";
    case FailureKind::RecordTooFewFields: return "В записи WP мало полей";
    case FailureKind::PositionOverflow: return "Запятая записи WP стоит слишком далеко";
    case FailureKind::KeyTableFull: return "Таблица ключей заполнена";
    case FailureKind::WriteFailed: return "Итоговый файл не записывается";
    }
    return "Неизвестный сбой";
}

std::string systemErrorText(int errorNumber) { return system::errorText({system::ErrorKind::Other, errorNumber}); }

namespace {

std::string quoted(const std::string& text) { return "«" + text + "»"; }

// " в папке «…»" for a relative path, nothing for an absolute one.
std::string folderOf(const std::filesystem::path& path) {
    if (path.is_absolute()) return {};
    const std::filesystem::path folder = system::currentFolder();
    if (folder.empty()) return {};
    return " в папке " + quoted(system::displayName(folder));
}

// The file as typed, and where a relative name was looked for.
std::string named(const std::filesystem::path& path) { return quoted(system::displayName(path)) + folderOf(path); }

std::string sourceLine(const std::filesystem::path& source, std::uint64_t lineNumber) {
    return "Строка " + std::to_string(lineNumber) + " исходного файла " + named(source) + ": ";
}

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RunFailure& raised) {
        return std::string(failureKindTitle(raised.kind())) + ". " + raised.what();
    } catch (const std::exception& raised) {
        return raised.what();
    } catch (...) {
    }
    return "Неизвестный сбой.";
}

}  // namespace

RunFailure sourceNotFound(const std::filesystem::path& source) {
    return {FailureKind::SourceNotFound, "Исходный файл " + quoted(system::displayName(source)) + " не найден" + folderOf(source) + "."};
}

RunFailure sourceUnreadable(const std::filesystem::path& source, const std::string& reason) {
    return {FailureKind::SourceUnreadable, "Не удаётся прочитать исходный файл " + named(source) + ": " + reason + "."};
}

RunFailure resultAlreadyOpen(const std::filesystem::path& result) {
    return {FailureKind::ResultAlreadyOpen,
            "Итоговый файл " + named(result) +
                " — это тот же файл, что открыт как исходный. Исходный файл не изменён."};
}

RunFailure resultSameOrExactCopy(const std::filesystem::path& result) {
    return {FailureKind::ResultAlreadyOpen,
            "Итоговый файл " + named(result) +
                " — это тот же файл, что открыт как исходный, или его точная копия: в нём ровно те же байты. "
                "Ничего не записано, исходный и итоговый файлы не изменены."};
}

RunFailure resultNotCreatable(const std::filesystem::path& result, const std::string& reason) {
    return {FailureKind::ResultNotCreatable, "Не удаётся создать итоговый файл " + named(result) + ": " + reason + "."};
}

RunFailure sourceEmpty(const std::filesystem::path& source) {
    return {FailureKind::SourceEmpty, "Исходный файл " + named(source) + " пуст: в нём нет даже строки заголовка."};
}

RunFailure recordTooFewFields(const std::filesystem::path& source, std::uint64_t lineNumber) {
    return {FailureKind::RecordTooFewFields,
            sourceLine(source, lineNumber) +
                "в записи WP меньше пяти запятых, а ей нужно пять. Записи до этой строки в итоговом файле."};
}

RunFailure positionOverflow(const std::filesystem::path& source, std::uint64_t lineNumber) {
    return {FailureKind::PositionOverflow,
            sourceLine(source, lineNumber) +
                "одна из первых пяти запятых записи WP стоит дальше позиции 32766. Записи до этой строки в "
                "итоговом файле."};
}

RunFailure keyTableFull(const std::filesystem::path& source, std::uint64_t lineNumber) {
    const std::string capacity = std::to_string(KeyTable::capacity);
    return {FailureKind::KeyTableFull,
            sourceLine(source, lineNumber) + "запись с " + std::to_string(KeyTable::capacity + 1) +
                "-м различным ключом, а таблица вмещает не больше " + capacity +
                " ключей. В итоговом файле заголовок и первые " + capacity + " записей."};
}

RunFailure writeFailed(const std::filesystem::path& result, const std::string& reason) {
    return {FailureKind::WriteFailed,
            "Не удаётся записать итоговый файл " + named(result) + ": " + reason + ". Итоговый файл неполон."};
}

RunFailure writeFailedAfter(const RunFailure& writeFailure, const std::exception_ptr& firstFailure) {
    return {FailureKind::WriteFailed,
            std::string(writeFailure.what()) + " Это случилось, когда запуск уже прервал другой сбой: " +
                describe(firstFailure)};
}

}  // namespace removal
