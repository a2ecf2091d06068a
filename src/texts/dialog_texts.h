#pragma once

#include <string>

namespace texts {

// The texts of the windows' own dialogs (UTF-8), the same in both toolkits.

// The file dialog's title, by the field it fills.
inline constexpr char chooseSourceTitle[] = "Выбрать исходный файл";
inline constexpr char chooseResultTitle[] = "Выбрать итоговый файл";

// The file dialog's type of a folder (its sizes: sizeText in progress_texts).
inline constexpr char folderKind[] = "Папка";

// The progress dialog: its text is runningBefore, the source's name, then
// runningAfter ("Идёт удаление дублей из файла «ddd.txt».").
inline constexpr char runningBefore[] = "Идёт удаление дублей из файла «";
inline constexpr char runningAfter[] = "».";
inline constexpr char stoppingText[] = "Удаление прерывается…";
inline constexpr char waitingText[] = "Ожидание ответа файловой системы…";  // until the first block is read
inline constexpr char barName[] = "Прочитано из исходного файла";           // for screen readers
inline constexpr char cancelCaption[] = "Отмена";

// What the progress dialog says while a step waits on a file (opening the
// source, creating the result): the folder it waits on, where it is known.
inline std::string waitingTextFor(const std::string& folder) {
    if (folder.empty()) return waitingText;
    return "Ожидание ответа папки «" + folder + "»…";
}

// The question a close of the window asks while a step waits on a folder
// that may never answer. Until the source has been read nothing is written,
// so ending the program there changes neither file.
inline std::string closeWhileWaitingText(const std::string& folder) {
    return "Папка «" + folder +
           "» не отвечает. Закрыть программу, не дожидаясь её? Исходный и итоговый файлы останутся как были.";
}

}  // namespace texts
