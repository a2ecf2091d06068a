#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "removal/filter/run_progress.h"

namespace removal {

enum class Answer { Yes, No };

// What the removal command needs of the window. Texts are UTF-8.
class RemovalView {
public:
    virtual ~RemovalView() = default;
    virtual std::string pathText(int index) const = 0;     // UTF-8, exactly as typed
    virtual std::string pathCaption(int index) const = 0;
    virtual int overwriteWithoutAsking() const = 0;         // 0 unchecked, 1 checked, 2 greyed
    virtual void showInfo(const std::string& text) = 0;
    virtual Answer askYesNo(const std::string& text) = 0;

    // Carries out the long part of a run, `work`, which reports to the
    // RunProgress it is given and may be stopped through it. Returns when
    // `work` has returned, and lets its exception through. A window may run
    // it elsewhere meanwhile, to keep painting and show how far it is; by
    // default it runs here, unwatched.
    virtual void runLong(const std::function<void(RunProgress&)>& work) {
        UnwatchedProgress unwatched;
        work(unwatched);
    }
};

// What a press of the button does: check both paths, open the source, ask
// before overwriting, filter, and report the lines formed. Lets every
// RunFailure through to the caller's failure report.
void runRemoval(RemovalView& view);

// True when the path names an existing regular file (links followed), or,
// when its file name holds * or ?, when that pattern matches one in its
// folder. Directories, devices and pipes don't count.
bool resultExists(const std::filesystem::path& path);

}  // namespace removal
