// Every text a failure shows the user is made here, from the failure's fields.

#include "texts/failure_texts.h"

#include "removal/record_file/record_format.h"
#include "removal/system/system.h"

namespace texts {

using removal::FailureKind;
using removal::FailureReason;
using removal::ResultState;
using removal::RunFailure;
namespace format = removal::format;
namespace system = removal::system;

// Each FailureKind gets its own title except OutOfMemory, which takes the general
// unforeseen-failure title; its description, from outOfMemoryText, is what names the lack of
// memory.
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
    case FailureKind::OutOfMemory: return "Непредвиденный сбой";
    }
    // Reached only for a value outside the named kinds, such as one cast from an integer, since
    // the switch covers every enumerator.
    return "Неизвестный сбой";
}

// The kind is fixed at Other, so callers pass only the system's error number.
std::string systemErrorText(int errorNumber) { return system::errorText({system::ErrorKind::Other, errorNumber}); }

namespace {

std::string quoted(const std::string& text) { return "«" + text + "»"; }

// Where a relative name was looked for: the working folder, which the
// program never changes.
std::filesystem::path folderOf(const std::filesystem::path& path) {
    // An empty or absolute path gives an empty folder, which named and the SourceNotFound text
    // take to mean there is no folder to add.
    return path.empty() || path.is_absolute() ? std::filesystem::path() : system::currentFolder();
}

// The file as typed, and where a relative name was looked for.
std::string named(const std::filesystem::path& path) {
    const std::filesystem::path folder = folderOf(path);
    const std::string file = quoted(system::displayName(path));
    // A relative name comes out as «a.txt» в папке «…» with the working folder, in displayName's
    // form of each; an absolute one comes out quoted alone.
    return folder.empty() ? file : file + " в папке " + quoted(system::displayName(folder));
}

// Gives the clause that follows a colon in describe. None, and the reasons that describe words in
// full, give an empty string, which would leave an empty clause if they reached a branch that
// appends it.
std::string reasonText(const RunFailure& failure) {
    switch (failure.reason()) {
    case FailureReason::None: return {};
    case FailureReason::SystemError: return systemErrorText(failure.systemError());
    case FailureReason::IsFolder:
        // Only a folder given as the source reads "a folder, not a file"; for any other kind, the
        // result for one, it is just "a folder".
        return failure.kind() == FailureKind::SourceUnreadable ? "это папка, а не файл" : "это папка";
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
        // The folder named here is the one held in otherPath, not the failure's own path, and the
        // system's error text is added in this case too.
        return "в папке " + named(failure.otherPath()) +
               " не создаётся временный файл для строк: " + systemErrorText(failure.systemError());
    // ForeignLink and ForeignFile name the link or file from otherPath and its owner. Their clause
    // ends without a full stop, which the describe branch that appends it supplies.
    case FailureReason::ForeignLink:
        return quoted(system::displayName(failure.otherPath())) + " — символическая ссылка пользователя " +
               quoted(failure.owner()) +
               " в общей папке, куда может писать любой; по ссылке другого пользователя в такой папке файл не "
               "создаётся и не записывается. Ничего не изменено";
    case FailureReason::ForeignFile:
        return quoted(system::displayName(failure.otherPath())) + " — файл пользователя " + quoted(failure.owner()) +
               " в общей папке, куда может писать любой; файл другого пользователя в такой папке не "
               "записывается и не заменяется. Ничего не изменено";
    // These reasons give no clause, because describe tests for each of them under its kind and
    // writes the whole sentence itself.
    case FailureReason::ExactCopy:
    case FailureReason::MightBeTheSource:
    case FailureReason::TemporaryNotWritable:
    case FailureReason::SourceChanged:
    case FailureReason::FolderGone:
    case FailureReason::ReplacedMeanwhile:
    case FailureReason::NotVerified: return {};
    }
    // Reached only for a reason outside the named values.
    return {};
}

// Built once, from the format's limits, for the record and table texts below.
const std::string lastCommaPosition = std::to_string(format::lastCommaPosition);
const std::string keyCapacity = std::to_string(format::keyCapacity);

// What is wrong with a record, or with the table, in words: after the line
// it stands on, or alone where no file is named.
std::string recordText(FailureKind kind, bool alone) {
    // With `alone` the text is a sentence of its own and starts with a capital. Otherwise it
    // follows "Строка N исходного файла …: " and starts in lower case.
    switch (kind) {
    case FailureKind::RecordTooFewFields:
        return std::string(alone ? "В" : "в") + " записи WP меньше пяти запятых, а ей нужно пять.";
    case FailureKind::PositionOverflow:
        return std::string(alone ? "Одна" : "одна") + " из первых пяти запятых записи WP стоит дальше позиции " +
               lastCommaPosition + ".";
    // Any other kind, KeyTableFull in describe's use, reads as the table text.
    default:
        if (alone) return "Таблица ключей заполнена: больше " + keyCapacity + " различных ключей не помещается.";
        // The failing record is the one carrying key number keyCapacity + 1; with a capacity of
        // 1000 this reads "запись с 1001-м различным ключом".
        return "запись с " + std::to_string(format::keyCapacity + 1) +
               "-м различным ключом, а таблица вмещает не больше " + keyCapacity + " ключей.";
    }
}

std::string sourceChangedText(const RunFailure& failure) {
    const std::string changed =
        "Исходный файл " + named(failure.path()) +
        " изменился во время работы: другая программа изменила его размер или содержимое, и прочитанные "
        "строки могут быть частью старыми, частью новыми. ";
    // Only WholeLines tells of an old result emptied to make room for the new lines; every other
    // state reports the result unchanged.
    if (failure.resultState() == ResultState::WholeLines)
        return changed + "Старый итоговый файл " + named(failure.otherPath()) +
               " пришлось опустошить, чтобы на диске хватило места для новых строк: в нём теперь заголовок и "
               "записи, записанные до сбоя.";
    return changed + "Итоговый файл " + named(failure.otherPath()) + " не изменён.";
}

// A write that failed: what it left of the result.
std::string writeFailedText(const RunFailure& failure, const std::string& file) {
    // Every state shares this opening, reason clause included, so for a SystemError the system's
    // own text stands after the colon.
    const std::string start = "Не удаётся записать итоговый файл " + file + ": " + reasonText(failure) + ". ";
    switch (failure.resultState()) {
    case ResultState::AsBefore: return start + "Итоговый файл не изменён.";
    case ResultState::NoneMade: return start + "Итоговый файл не создан.";
    case ResultState::NewLinesThenOldTail:
        return start + "Новые строки записаны целиком, но за ними в файле остался конец прежнего итогового файла.";
    case ResultState::WholeLines:
    case ResultState::Complete: break;
    }
    // WholeLines, Complete and any unnamed state all end here as "incomplete".
    return start + "Итоговый файл неполон.";
}

// A lack of memory, and what it left of the result.
std::string outOfMemoryText(const RunFailure& failure) {
    // The failure's path is named as the result, quoted but without the working folder that named
    // would add.
    const std::string result = "Не хватило памяти. Итоговый файл " + quoted(system::displayName(failure.path())) + " ";
    switch (failure.resultState()) {
    case ResultState::AsBefore: return result + "не изменён.";
    case ResultState::NoneMade: return result + "не создан.";
    case ResultState::WholeLines:
    case ResultState::NewLinesThenOldTail:
    case ResultState::Complete: break;
    }
    // WholeLines, NewLinesThenOldTail and Complete share one wording here: the header and the
    // records decided before the failure.
    return result + "неполон: в нём заголовок и записи, решённые до сбоя.";
}

std::string describe(const RunFailure& failure) {
    // Both are built before the switch for every kind, even where a branch then writes its own
    // text.
    const std::string file = named(failure.path());
    const std::string reason = reasonText(failure);
    switch (failure.kind()) {
    case FailureKind::SourceNotFound: {
        const std::filesystem::path folder = folderOf(failure.path());
        // The folder is added only for a relative name; an absolute one stands alone.
        return "Исходный файл " + quoted(system::displayName(failure.path())) + " не найден" +
               (folder.empty() ? "" : " в папке " + quoted(system::displayName(folder))) + ".";
    }
    case FailureKind::SourceUnreadable:
        // A source that changed under the reader gets a text of its own, which also tells what
        // became of the result.
        if (failure.reason() == FailureReason::SourceChanged) return sourceChangedText(failure);
        return "Не удаётся прочитать исходный файл " + file + ": " + reason + ".";
    case FailureKind::ResultAlreadyOpen:
        // ExactCopy and MightBeTheSource end by saying nothing was written and neither file
        // changed; the remaining case only says the source is unchanged.
        if (failure.reason() == FailureReason::ExactCopy)
            return "Итоговый файл " + file +
                   " — это тот же файл, что открыт как исходный, или его точная копия: в нём ровно те же байты. "
                   "Ничего не записано, исходный и итоговый файлы не изменены.";
        if (failure.reason() == FailureReason::MightBeTheSource)
            return "Итоговый файл " + file +
                   " может быть тем же файлом, что открыт как исходный: его файловая система не различает файлы, "
                   "а сравнить его байты с исходными до конца не удалось. Ничего не записано, исходный и итоговый "
                   "файлы не изменены.";
        return "Итоговый файл " + file + " — это тот же файл, что открыт как исходный. Исходный файл не изменён.";
    case FailureKind::ResultNotCreatable:
        return "Не удаётся создать итоговый файл " + file + ": " + reason +
               (failure.reason() == FailureReason::TemporaryNotCreatable ? ". Итоговый файл не изменён." : ".");
    case FailureKind::SourceEmpty: return "Исходный файл " + file + " пуст: в нём нет даже строки заголовка.";
    case FailureKind::RecordTooFewFields:
    case FailureKind::PositionOverflow:
    case FailureKind::KeyTableFull:
        // An empty path means there is no file to name, so the record text stands alone as a
        // capitalised sentence.
        if (failure.path().empty()) return recordText(failure.kind(), true);
        return "Строка " + std::to_string(failure.lineNumber()) + " исходного файла " + file + ": " +
               recordText(failure.kind(), false) +
               (failure.kind() == FailureKind::KeyTableFull
                    ? " В итоговом файле заголовок и первые " + keyCapacity + " записей."
                    : " Записи до этой строки в итоговом файле.");
    case FailureKind::WriteFailed:
        // These four reasons get their own sentences. Any other goes to writeFailedText, which
        // tells from resultState what is left of the result.
        if (failure.reason() == FailureReason::TemporaryNotWritable)
            return "Не удаётся записать временный файл для строк в папке " + named(failure.otherPath()) + ": " +
                   systemErrorText(failure.systemError()) + ". Итоговый файл " + file + " не изменён.";
        if (failure.reason() == FailureReason::FolderGone)
            return "Не удаётся записать итоговый файл " + file +
                   ": его папки больше нет, её удалили или переименовали во время работы. Итоговый файл не записан.";
        if (failure.reason() == FailureReason::ReplacedMeanwhile)
            return "Итоговый файл " + file +
                   " во время работы удалила или заменила другая программа: под этим именем теперь не то, что "
                   "записано.";
        if (failure.reason() == FailureReason::NotVerified)
            return "Не удаётся проверить итоговый файл " + file +
                   " после записи: " + systemErrorText(failure.systemError()) +
                   ". Новые строки записаны под его именем, но убедиться, что файл на месте, не удалось.";
        return writeFailedText(failure, file);
    case FailureKind::OutOfMemory: return outOfMemoryText(failure);
    }
    return "Неизвестный сбой.";
}

// A failure on one line, as a later failure names it: its title, then its
// description.
std::string oneLine(const std::exception_ptr& failure) {
    // Rethrowing is how the stored exception's type is found. A RunFailure gives its title and
    // description, and any std::exception gives its what(). Anything else falls through to the
    // fixed text.
    try {
        std::rethrow_exception(failure);
    } catch (const RunFailure& raised) {
        // failureDescription may in turn add this failure's own earlier one, so a chain of
        // failures is named one after another in a single paragraph.
        return std::string(failureKindTitle(raised.kind())) + ". " + failureDescription(raised);
    } catch (const std::exception& raised) {
        return raised.what();
    } catch (...) {}
    return "Неизвестный сбой.";
}

}  // namespace

std::string failureDescription(const RunFailure& failure) {
    std::string text = describe(failure);
    // earlier() holds the failure that had already stopped the run when this one happened; it
    // follows this description on one line.
    if (failure.earlier())
        text += " Это случилось, когда запуск уже прервал другой сбой: " + oneLine(failure.earlier());
    return text;
}

std::string failureReport(const std::exception_ptr& failure) {
    // A null pointer has nothing to rethrow, so it gets the bare unforeseen-failure text.
    if (!failure) return "Непредвиденный сбой.";
    try {
        std::rethrow_exception(failure);
    } catch (const RunFailure& raised) {
        // Title and description are parted by a blank line; an exception that is not a RunFailure
        // gets the general title with its what() below.
        return std::string(failureKindTitle(raised.kind())) + ".\n\n" + failureDescription(raised);
    } catch (const std::exception& raised) {
        return std::string("Непредвиденный сбой.\n\n") + raised.what();
    } catch (...) {
        return "Непредвиденный сбой.";
    }
}

}  // namespace texts
