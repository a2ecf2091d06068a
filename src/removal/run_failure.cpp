// Every text a failure shows the user is made here, from the failure's fields.

#include "removal/run_failure.h"

#include "removal/record_file/record_format.h"
#include "removal/system/system.h"

namespace removal {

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

std::string systemErrorText(int errorNumber) {
    return system::errorText({system::ErrorKind::Other, errorNumber});
}

namespace {

std::string quoted(const std::string& text) { return "«" + text + "»"; }

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.empty() || path.is_absolute() ? std::filesystem::path() : system::currentFolder();
}

// The file as typed, and where a relative name was looked for.
std::string named(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::string file = quoted(system::displayName(path));
    return folder.empty() ? file : file + " в папке " + quoted(system::displayName(folder));
}

std::string reasonText(FailureKind kind, const FailureDetails& details) {
    switch (details.reason) {
    case FailureReason::None: return {};
    case FailureReason::SystemError:
    case FailureReason::OldResultKept:
    case FailureReason::NoResultMade:
    case FailureReason::OldTailKept: return systemErrorText(details.systemError);
    case FailureReason::IsFolder: return kind == FailureKind::SourceUnreadable ? "это папка, а не файл" : "это папка";
    case FailureReason::NotARegularFile: return "это не обычный файл, а канал или устройство";
    case FailureReason::IsPipe: return "это канал, а не обычный файл";
    case FailureReason::IsPipeWithoutReader: return "это канал, который никто не читает";
    case FailureReason::IsSocket: return "это сокет, а не обычный файл";
    case FailureReason::IsDevice: return "это устройство или терминал, а не обычный файл";
    case FailureReason::IsDiskDevice: return "это дисковое устройство, а не обычный файл";
    case FailureReason::IsOtherKind: return "это не обычный файл";
    case FailureReason::MissingFolder: return "нет папки, в которой он должен быть";
    case FailureReason::WildcardInName: return "в имени файла не может быть знаков * и ?";
    case FailureReason::NameEndsWithSeparator:
        return "имя оканчивается косой чертой «/», так пишут имя папки, а не файла";
    case FailureReason::NameEndsWithSpaceOrDot:
        return "имя оканчивается пробелом или точкой, а система их отбрасывает, и файл получил бы другое имя";
    case FailureReason::NameOfSpacesOnly:
        return "имя состоит из одних пробелов, а файла с таким именем система не создаёт";
    case FailureReason::TakenByAnotherProgram: return "файл занят другой программой";
    case FailureReason::SourceBeingWritten: return "файл занят другой программой, которая его записывает";
    case FailureReason::PseudoFileSystem:
        return "это файл служебной файловой системы (как /proc или /sys), а не обычный файл";
    case FailureReason::TemporaryNotCreatable:
        return "в папке " + named(details.otherPath, folderOf(details.otherPath)) +
               " не создаётся временный файл для строк: " + systemErrorText(details.systemError);
    case FailureReason::ForeignLink:
        return quoted(system::displayName(details.otherPath)) + " — символическая ссылка пользователя " +
               quoted(details.owner) +
               " в общей папке, куда может писать любой; по ссылке другого пользователя в такой папке файл не "
               "создаётся и не записывается. Ничего не изменено";
    case FailureReason::ForeignFile:
        return quoted(system::displayName(details.otherPath)) + " — файл пользователя " + quoted(details.owner) +
               " в общей папке, куда может писать любой; файл другого пользователя в такой папке не "
               "записывается и не заменяется. Ничего не изменено";
    case FailureReason::ExactCopy:
    case FailureReason::MightBeTheSource:
    case FailureReason::TemporaryNotWritable:
    case FailureReason::SourceChanged:
    case FailureReason::SourceChangedResultEmptied:
    case FailureReason::FolderGone:
    case FailureReason::ReplacedMeanwhile:
    case FailureReason::NotVerified: return {};
    }
    return {};
}

const std::string lastCommaPosition = std::to_string(format::lastCommaPosition);
const std::string keyCapacity = std::to_string(format::keyCapacity);

// What is wrong with a record, or with the table, in words: after the line
// it stands on, or alone where no file is named.
std::string recordText(FailureKind kind, bool alone) {
    switch (kind) {
    case FailureKind::RecordTooFewFields:
        return std::string(alone ? "В" : "в") + " записи WP меньше пяти запятых, а ей нужно пять.";
    case FailureKind::PositionOverflow:
        return std::string(alone ? "Одна" : "одна") + " из первых пяти запятых записи WP стоит дальше позиции " +
               lastCommaPosition + ".";
    default:
        if (alone) return "Таблица ключей заполнена: больше " + keyCapacity + " различных ключей не помещается.";
        return "запись с " + std::to_string(format::keyCapacity + 1) +
               "-м различным ключом, а таблица вмещает не больше " + keyCapacity + " ключей.";
    }
}

std::string describe(FailureKind kind, const FailureDetails& details, const std::filesystem::path& folder) {
    const std::string file = named(details.path, folder);
    const std::string reason = reasonText(kind, details);
    switch (kind) {
    case FailureKind::SourceNotFound:
        return "Исходный файл " + quoted(system::displayName(details.path)) + " не найден" +
               (folder.empty() ? "" : " в папке " + quoted(system::displayName(folder))) + ".";
    case FailureKind::SourceUnreadable:
        if (details.reason == FailureReason::SourceChanged)
            return "Исходный файл " + file +
                   " изменился во время работы: другая программа изменила его размер или содержимое, и прочитанные "
                   "строки могут быть частью старыми, частью новыми. Итоговый файл " +
                   named(details.otherPath, folderOf(details.otherPath)) + " не изменён.";
        if (details.reason == FailureReason::SourceChangedResultEmptied)
            return "Исходный файл " + file +
                   " изменился во время работы: другая программа изменила его размер или содержимое, и прочитанные "
                   "строки могут быть частью старыми, частью новыми. Старый итоговый файл " +
                   named(details.otherPath, folderOf(details.otherPath)) +
                   " пришлось опустошить, чтобы на диске хватило места для новых строк: в нём теперь заголовок и "
                   "записи, записанные до сбоя.";
        return "Не удаётся прочитать исходный файл " + file + ": " + reason + ".";
    case FailureKind::ResultAlreadyOpen:
        if (details.reason == FailureReason::ExactCopy)
            return "Итоговый файл " + file +
                   " — это тот же файл, что открыт как исходный, или его точная копия: в нём ровно те же байты. "
                   "Ничего не записано, исходный и итоговый файлы не изменены.";
        if (details.reason == FailureReason::MightBeTheSource)
            return "Итоговый файл " + file +
                   " может быть тем же файлом, что открыт как исходный: его файловая система не различает файлы, "
                   "а сравнить его байты с исходными до конца не удалось. Ничего не записано, исходный и итоговый "
                   "файлы не изменены.";
        return "Итоговый файл " + file + " — это тот же файл, что открыт как исходный. Исходный файл не изменён.";
    case FailureKind::ResultNotCreatable:
        return "Не удаётся создать итоговый файл " + file + ": " + reason +
               (details.reason == FailureReason::TemporaryNotCreatable ? ". Итоговый файл не изменён." : ".");
    case FailureKind::SourceEmpty: return "Исходный файл " + file + " пуст: в нём нет даже строки заголовка.";
    case FailureKind::RecordTooFewFields:
    case FailureKind::PositionOverflow:
    case FailureKind::KeyTableFull:
        if (details.path.empty()) return recordText(kind, true);
        return "Строка " + std::to_string(details.lineNumber) + " исходного файла " + file + ": " +
               recordText(kind, false) +
               (kind == FailureKind::KeyTableFull
                    ? " В итоговом файле заголовок и первые " + keyCapacity + " записей."
                    : " Записи до этой строки в итоговом файле.");
    case FailureKind::WriteFailed:
        if (details.reason == FailureReason::TemporaryNotWritable)
            return "Не удаётся записать временный файл для строк в папке " +
                   named(details.otherPath, folderOf(details.otherPath)) + ": " +
                   systemErrorText(details.systemError) + ". Итоговый файл " + file + " не изменён.";
        if (details.reason == FailureReason::FolderGone)
            return "Не удаётся записать итоговый файл " + file +
                   ": его папки больше нет, её удалили или переименовали во время работы. Итоговый файл не записан.";
        if (details.reason == FailureReason::ReplacedMeanwhile)
            return "Итоговый файл " + file +
                   " во время работы удалила или заменила другая программа: под этим именем теперь не то, что "
                   "записано.";
        if (details.reason == FailureReason::NotVerified)
            return "Не удаётся проверить итоговый файл " + file +
                   " после записи: " + systemErrorText(details.systemError) +
                   ". Новые строки записаны под его именем, но убедиться, что файл на месте, не удалось.";
        if (details.reason == FailureReason::OldResultKept)
            return "Не удаётся записать итоговый файл " + file + ": " + reason + ". Итоговый файл не изменён.";
        if (details.reason == FailureReason::NoResultMade)
            return "Не удаётся записать итоговый файл " + file + ": " + reason + ". Итоговый файл не создан.";
        if (details.reason == FailureReason::OldTailKept)
            return "Не удаётся записать итоговый файл " + file + ": " + reason +
                   ". Новые строки записаны целиком, но за ними в файле остался конец прежнего итогового файла.";
        return "Не удаётся записать итоговый файл " + file + ": " + reason + ". Итоговый файл неполон.";
    }
    return "Неизвестный сбой.";
}

// A failure as the report would show it: its title, then its description.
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

bool sameFailure(const RunFailure& failure, const std::exception_ptr& other) {
    try {
        std::rethrow_exception(other);
    } catch (const RunFailure& raised) {
        return raised.kind() == failure.kind() && std::string(raised.what()) == failure.what();
    } catch (...) {}
    return false;
}

}  // namespace

RunFailure::RunFailure(FailureKind kind, const FailureDetails& details)
    : RunFailure(kind, details, folderOf(details.path)) {}

RunFailure::RunFailure(FailureKind kind, const FailureDetails& details, const std::filesystem::path& folder)
    : std::runtime_error(describe(kind, details, folder)), kind_(kind), details_(details), folder_(folder) {}

RunFailure::RunFailure(const RunFailure& writeFailure, const std::exception_ptr& earlier)
    : std::runtime_error(std::string(writeFailure.what()) +
                         " Это случилось, когда запуск уже прервал другой сбой: " + describe(earlier)),
      kind_(FailureKind::WriteFailed),
      details_(writeFailure.details_),
      folder_(writeFailure.folder_) {}

RunFailure sourceNotFound(const std::filesystem::path& source) {
    return {FailureKind::SourceNotFound, {source, 0, FailureReason::None, 0, {}, {}}};
}

RunFailure sourceUnreadable(const std::filesystem::path& source, FailureReason reason, int systemError) {
    return {FailureKind::SourceUnreadable, {source, 0, reason, systemError, {}, {}}};
}

RunFailure resultAlreadyOpen(const std::filesystem::path& result, FailureReason reason) {
    return {FailureKind::ResultAlreadyOpen, {result, 0, reason, 0, {}, {}}};
}

RunFailure resultNotCreatable(const std::filesystem::path& result, FailureReason reason, int systemError) {
    return {FailureKind::ResultNotCreatable, {result, 0, reason, systemError, {}, {}}};
}

RunFailure resultThroughForeignLink(const std::filesystem::path& result, const std::filesystem::path& link,
                                    const std::string& owner) {
    return {FailureKind::ResultNotCreatable, {result, 0, FailureReason::ForeignLink, 0, link, owner}};
}

RunFailure resultForeignFile(const std::filesystem::path& result, const std::filesystem::path& file,
                             const std::string& owner) {
    return {FailureKind::ResultNotCreatable, {result, 0, FailureReason::ForeignFile, 0, file, owner}};
}

RunFailure temporaryNotCreatable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                 int systemError) {
    return {FailureKind::ResultNotCreatable,
            {result, 0, FailureReason::TemporaryNotCreatable, systemError, folder, {}}};
}

RunFailure temporaryNotWritable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                int systemError) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::TemporaryNotWritable, systemError, folder, {}}};
}

RunFailure sourceChanged(const std::filesystem::path& source, const std::filesystem::path& result) {
    return {FailureKind::SourceUnreadable, {source, 0, FailureReason::SourceChanged, 0, result, {}}};
}

RunFailure sourceChangedResultEmptied(const std::filesystem::path& source, const std::filesystem::path& result) {
    return {FailureKind::SourceUnreadable, {source, 0, FailureReason::SourceChangedResultEmptied, 0, result, {}}};
}

RunFailure resultFolderGone(const std::filesystem::path& result) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::FolderGone, 0, {}, {}}};
}

RunFailure resultReplacedMeanwhile(const std::filesystem::path& result) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::ReplacedMeanwhile, 0, {}, {}}};
}

RunFailure resultNotVerified(const std::filesystem::path& result, int systemError) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::NotVerified, systemError, {}, {}}};
}

RunFailure sourceEmpty(const std::filesystem::path& source) {
    return {FailureKind::SourceEmpty, {source, 0, FailureReason::None, 0, {}, {}}};
}

RunFailure recordTooFewFields(const std::filesystem::path& source, std::uint64_t lineNumber) {
    return {FailureKind::RecordTooFewFields, {source, lineNumber, FailureReason::None, 0, {}, {}}};
}

RunFailure positionOverflow(const std::filesystem::path& source, std::uint64_t lineNumber) {
    return {FailureKind::PositionOverflow, {source, lineNumber, FailureReason::None, 0, {}, {}}};
}

RunFailure keyTableFull(const std::filesystem::path& source, std::uint64_t lineNumber) {
    return {FailureKind::KeyTableFull, {source, lineNumber, FailureReason::None, 0, {}, {}}};
}

RunFailure writeFailed(const std::filesystem::path& result, int systemError) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::SystemError, systemError, {}, {}}};
}

RunFailure writeFailedBeforeThePlace(const std::filesystem::path& result, int systemError, bool oldExisted) {
    return {FailureKind::WriteFailed,
            {result, 0, oldExisted ? FailureReason::OldResultKept : FailureReason::NoResultMade, systemError, {}, {}}};
}

RunFailure oldTailNotCut(const std::filesystem::path& result, int systemError) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::OldTailKept, systemError, {}, {}}};
}

RunFailure writeFailedAfter(const RunFailure& writeFailure, const std::exception_ptr& firstFailure) {
    // The same failure met again (a full disk, say) is told once.
    if (sameFailure(writeFailure, firstFailure)) return writeFailure;
    return RunFailure(writeFailure, firstFailure);
}

}  // namespace removal
