#pragma once

namespace window_core {

// The texts of the windows' own dialogs (UTF-8), the same in both toolkits.

// The file dialog's title, by the field it fills.
inline constexpr char chooseSourceTitle[] = "Выбрать исходный файл";
inline constexpr char chooseResultTitle[] = "Выбрать итоговый файл";

// The progress dialog: its text is runningBefore, the source's name, then
// runningAfter ("Идёт удаление дублей из файла «ddd.txt».").
inline constexpr char runningBefore[] = "Идёт удаление дублей из файла «";
inline constexpr char runningAfter[] = "».";
inline constexpr char stoppingText[] = "Удаление прерывается…";
inline constexpr char waitingText[] = "Ожидание ответа файловой системы…";  // until the first block is read
inline constexpr char barName[] = "Прочитано из исходного файла";           // for screen readers
inline constexpr char cancelCaption[] = "Отмена";

}  // namespace window_core
