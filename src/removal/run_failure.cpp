#include "removal/run_failure.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <system_error>

#include "removal/key_table.h"
#include "removal/system/russian_error_text.h"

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

namespace {

bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

// The text from the locale's own encoding to UTF-8; empty when that fails.
std::string fromLocaleEncoding(const std::string& text) {
    const iconv_t converter = ::iconv_open("UTF-8", ::nl_langinfo(CODESET));
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    std::string converted(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    const std::size_t outcome = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (outcome == static_cast<std::size_t>(-1)) return {};
    converted.resize(converted.size() - outLeft);
    return converted;
}

}  // namespace

std::string systemErrorText(int errorNumber) {
    if (std::optional<std::string> own = russianErrorText(errorNumber)) return *own;  // Russian in any locale
    // The standard library's text follows the locale the window sets: Russian
    // where the system has it, in the locale's encoding, which need not be
    // UTF-8.
    const std::string text = std::generic_category().message(errorNumber);
    if (isUtf8(text)) return text;
    if (std::string converted = fromLocaleEncoding(text); !converted.empty() && isUtf8(converted)) return converted;
    return "системная ошибка " + std::to_string(errorNumber);
}

namespace {

std::string quoted(const std::string& text) { return "«" + text + "»"; }

// " в папке «…»" for a relative path, nothing for an absolute one.
std::string folderOf(const std::filesystem::path& path) {
    if (path.is_absolute()) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return {};
    return " в папке " + quoted(folder.string());
}

// The file as typed, and where a relative name was looked for.
std::string named(const std::filesystem::path& path) { return quoted(path.string()) + folderOf(path); }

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
    return {FailureKind::SourceNotFound, "Исходный файл " + quoted(source.string()) + " не найден" + folderOf(source) + "."};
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
