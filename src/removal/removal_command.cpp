#include "removal/removal_command.h"

#include <new>

#include "removal/files/file_name_pattern.h"
#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "removal/system/system.h"
#include "texts/command_texts.h"

namespace removal {

namespace {

// Another user's link on the result's way, or another user's file under its
// name, in a shared folder: the run refuses them, so no question is asked
// about overwriting them. Anything else wrong there is told by the run.
void refuseForeignResult(const std::filesystem::path& path) {
    system::Place place;
    system::RefusedLink refused;
    if (system::current().openPlace(path, place, refused)) {
        if (!refused.link.empty()) throw resultThroughForeignLink(path, refused.link, refused.owner);
        return;
    }
    std::string owner;
    if (!place.name.empty() && !system::current().foreignOwnerAt(place, owner) && !owner.empty())
        throw resultForeignFile(path, place.path(), owner);
}

}  // namespace

bool resultExists(const std::filesystem::path& path) {
    // A name the system would make without its last spaces and dots is not
    // the name of the file it would shorten to: no question about that file,
    // the name is refused when the result is made.
    if (!system::namesMayEndInSpaceOrDot() && nameEndsWithSpaceOrDot(path)) return false;
    if (nameHoldsWildcard(path)) return patternMatchesRegularFile(path);
    refuseForeignResult(path);
    return isOrdinaryFile(path);
}

namespace {

// The folder a file step on `path` waits on, for the user's eyes: the one the
// path lies in, a relative one taken from the working folder. Only the name
// is looked at: the folder itself may be the one that doesn't answer.
std::string folderShownFor(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty() || folder.is_relative()) folder = system::currentFolder() / folder;
    folder = folder.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    return system::displayName(folder);
}

}  // namespace

void runRemoval(RemovalView& view, const FilterSettings& settings) {
    for (const PathRole role : {PathRole::Source, PathRole::Result}) {
        if (view.pathText(role).empty()) {
            view.showInfo(texts::pathMissingText(view.pathCaption(role)));
            return;
        }
    }
    const std::string sourceText = view.pathText(PathRole::Source);
    const std::string resultText = view.pathText(PathRole::Result);

    // The one place where the window's text becomes a path. Only for
    // opening: the messages name the files as typed.
    const std::filesystem::path sourcePath = system::pathFromUtf8(sourceText);
    const std::filesystem::path resultPath = system::pathFromUtf8(resultText);

    // Each step that touches a file goes through the view, which may keep the
    // window alive meanwhile; the question stays between them, on the view.
    // A stop asked for during one of them ends the run before the result is
    // written to.
    const std::string sourceFolder = folderShownFor(sourcePath);
    const std::string resultFolder = folderShownFor(resultPath);
    FilterRun run(settings);
    const auto stopped = [&] {
        view.runFileStep([&] { run.abandon(); }, sourceFolder);
        view.showInfo(texts::stoppedBeforeWritingText(resultText));
    };
    try {
        // a missing source is reported before any question
        if (!view.runFileStep([&] { run.openSource(sourcePath); }, sourceFolder)) return stopped();

        bool exists = false;
        if (view.overwriteWithoutAsking() == OverwriteRule::Ask &&
            !view.runFileStep([&] { exists = resultExists(resultPath); }, resultFolder))
            return stopped();
        if (exists) {
            if (view.askYesNo(texts::overwriteQuestion(resultText)) == Answer::No) {
                view.runFileStep([&] { run.abandon(); }, sourceFolder);
                return;
            }
        }
        if (!view.runFileStep([&] { run.createResult(resultPath); }, resultFolder)) return stopped();
    } catch (const std::bad_alloc&) {
        // Nothing has been written yet.
        run.abandon();
        throw outOfMemory(resultPath, ResultState::AsBefore);
    }
    FilterOutcome outcome;
    try {
        view.runLong([&](RunProgress& progress) { outcome = run.filterRecords(progress); });
    } catch (const RunOutOfMemory& failure) {
        // Not a failure of the files: the report must still tell what the
        // result holds.
        throw outOfMemory(resultPath, failure.state());
    }
    if (outcome.cancelled && outcome.resultUntouched) {
        view.showInfo(texts::stoppedResultKeptText(resultText));
        return;
    }
    if (outcome.cancelled) {
        view.showInfo(texts::stoppedResultIncompleteText(resultText, outcome.kept));
        return;
    }
    view.showInfo(texts::summaryText(outcome.kept));
}

}  // namespace removal
