#pragma once

// The main window's own words, the same in both toolkits (UTF-8): its
// title, its captions, the path fields' menu entry, the question's
// buttons and the file dialog's filters. A letter after & is the entry's
// key where the toolkit shows one.

namespace texts {

// Borne by the window and every message box.
inline constexpr char applicationTitle[] = "Удаление дублей";

// The controls' captions, and the fields' starting texts.
inline constexpr char sourceCaption[] = "Исходный файл :";
inline constexpr char resultCaption[] = "Итоговый файл :";
inline constexpr char overwriteCaption[] = "Без вопросов затереть прошлый итоговый файл";
inline constexpr char removeCaption[] = "УДАЛЕНИЕ";
inline constexpr char sourceStart[] = "ddd.txt";
inline constexpr char resultStart[] = "ddd_new.txt";

// The path fields' context menu entry, and Ctrl+O.
inline constexpr char chooseFileEntry[] = "Выбрать файл…";
// The rest of that menu where the toolkit doesn't make it (Win32): a text
// box's own entries, as the system names them.
inline constexpr char undoEntry[] = "&Отменить";
inline constexpr char cutEntry[] = "Вы&резать";
inline constexpr char copyEntry[] = "&Копировать";
inline constexpr char pasteEntry[] = "Вст&авить";
inline constexpr char deleteEntry[] = "&Удалить";
inline constexpr char selectAllEntry[] = "Выделить &все";

// The question's buttons.
inline constexpr char yesCaption[] = "&Да";
inline constexpr char noCaption[] = "&Нет";

// The file dialog's filters.
inline constexpr char textFilesFilter[] = "Текстовые файлы (*.txt)";
inline constexpr char allFilesFilter[] = "Все файлы";

// The progress dialog's name for screen readers.
inline constexpr char progressDialogName[] = "Ход удаления дублей";

}  // namespace texts
