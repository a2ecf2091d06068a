#include "removal/removal_command.h"

#include "removal/files/file_name_pattern.h"
#include "removal/filter_run.h"
#include "removal/system/system.h"

namespace removal {

namespace {

constexpr int sourceIndex = 0;
constexpr int resultIndex = 1;

// "запись", "записи" or "записей", as the number asks.
const char* recordsWord(int count) {
    const int lastTwo = count % 100;
    const int last = count % 10;
    if (last == 1 && lastTwo != 11) return "запись";
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "записи";
    return "записей";
}

}  // namespace

bool resultExists(const std::filesystem::path& path) {
    if (nameHoldsWildcard(path)) return patternMatchesRegularFile(path);
    return isOrdinaryFile(path);
}

void runRemoval(RemovalView& view) {
    for (const int index : {sourceIndex, resultIndex}) {
        if (view.pathText(index).empty()) {
            view.showInfo("Не указан " + view.pathCaption(index));
            return;
        }
    }
    const std::string sourceText = view.pathText(sourceIndex);
    const std::string resultText = view.pathText(resultIndex);

    // The one place where the window's text becomes a path.
    const std::filesystem::path sourcePath = system::pathFromUtf8(sourceText);
    const std::filesystem::path resultPath = system::pathFromUtf8(resultText);

    FilterRun run;
    run.openSource(sourcePath);  // a missing source is reported before any question

    if (view.overwriteWithoutAsking() == 0 && resultExists(resultPath)) {
        if (view.askYesNo("Можно ли затереть существующий итоговый файл " + resultText) == Answer::No) {
            run.abandon();
            return;
        }
    }
    run.createResult(resultPath);
    FilterOutcome outcome;
    view.runLong([&](RunProgress& progress) { outcome = run.filterRecords(progress); });
    if (outcome.cancelled) {
        view.showInfo("Удаление прервано. Итоговый файл «" + resultText + "» неполон: в нём заголовок и " +
                      std::to_string(outcome.kept) + " " + recordsWord(outcome.kept) + ".");
        return;
    }
    view.showInfo("Сформировано " + std::to_string(outcome.kept + 2) + " строк.");
}

}  // namespace removal
