#pragma once

// What a press of the button tells the user, besides a failure: UTF-8.
// Header only, so that the command takes its words from here without
// linking the texts that need the system.

#include <string>

namespace texts {

// "запись", "записи" or "записей", as the number asks.
inline const char* recordsWord(int count) {
    const int lastTwo = count % 100;
    const int last = count % 10;
    if (last == 1 && lastTwo != 11) return "запись";
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "записи";
    return "записей";
}

// A field left empty, by its caption.
inline std::string pathMissingText(const std::string& caption) { return "Не указан " + caption; }

// Before a result that exists is written over; the name as typed.
inline std::string overwriteQuestion(const std::string& result) {
    return "Можно ли затереть существующий итоговый файл " + result;
}

// A stop asked for before the result was written to.
inline std::string stoppedBeforeWritingText(const std::string& result) {
    return "Удаление прервано. В итоговый файл «" + result + "» ничего не записано.";
}

// A stop during the filter, by what it left of the result.
inline std::string stoppedResultKeptText(const std::string& result) {
    return "Удаление прервано. Итоговый файл «" + result + "» не изменён.";
}
inline std::string stoppedResultIncompleteText(const std::string& result, int kept) {
    return "Удаление прервано. Итоговый файл «" + result + "» неполон: в нём заголовок и " + std::to_string(kept) +
           " " + recordsWord(kept) + ".";
}

// The summary of a run: n + 2 lines, n the records kept.
inline std::string summaryText(int kept) { return "Сформировано " + std::to_string(kept + 2) + " строк."; }

}  // namespace texts
