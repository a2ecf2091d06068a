#pragma once

// The removal core's entry point. What a press of the button sets going:
//   removal_command   runRemoval: checks the paths (text becomes a path here),
//                     opens the source, asks, creates the result, reports n + 2
//   filter_run        FilterRun: owns both files and the key table for one run
//   files/            SourceFile reads; ResultFile gathers the lines and puts
//                     them in place only once the source has been read
//   filter/           filterSource: the header, then RecordFilter decides each
//                     line (a second thread takes the back half of a large
//                     source) and hands the kept ones to a RecordSink
//   record_file/      the format (record_format.h), LineReader with BlockIndex,
//                     record fields and keys, KeyTable, LineWriter
//   system/system.h   the one seam to the operating system (posix/, windows/)
// Failures are RunFailure (run_failure.h), raised where they arise.

#include <filesystem>
#include <functional>
#include <string>

#include "removal/filter/filter_source.h"
#include "removal/filter/run_progress.h"

namespace removal {

enum class Answer { Yes, No };

// The two files a run names, as the window's fields do.
enum class PathRole { Source, Result };

// Whether an existing result is overwritten only once the user agrees.
enum class OverwriteRule { Ask, WithoutAsking };

// What the removal command needs of the window. Texts are UTF-8.
class RemovalView {
public:
    virtual ~RemovalView() = default;
    // Exactly as typed, UTF-8; or the system's bytes of a name that isn't
    // UTF-8, when the window got the name from the system (a drop, a file
    // dialog).
    virtual std::string pathText(PathRole role) const = 0;
    virtual std::string pathCaption(PathRole role) const = 0;
    virtual OverwriteRule overwriteWithoutAsking() const = 0;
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

    // Carries out a step that touches the file system but tells no progress:
    // opening the source, the test whether the result exists, creating the
    // result, closing the source after a No. A slow or dead mount can hold
    // any of them, so a window may run them elsewhere meanwhile. Returns false
    // when the user asked to stop while it ran; the step has run to its end
    // all the same (a system call can't be taken back). Lets the step's
    // exception through. `folder` names the folder the step waits on, for the
    // user's eyes (UTF-8). By default it runs here and can't be stopped.
    virtual bool runFileStep(const std::function<void()>& step, const std::string& folder) {
        static_cast<void>(folder);
        step();
        return true;
    }
};

// What a press of the button does: check both paths, open the source, ask
// before overwriting, filter, and report the lines formed. Lets every
// RunFailure through to the caller's failure report. `settings`: how the
// filter reads, the program's own unless a test makes them small.
void runRemoval(RemovalView& view, const FilterSettings& settings = {});

// True when the path names an existing regular file (links followed), or,
// when its file name holds * or ?, when that pattern matches one in its
// folder. Directories, devices and pipes don't count; nor does the file
// that a name ending in spaces or dots would be shortened to, where the
// system shortens such names. Raises ResultNotCreatable where the run would
// refuse the result for another user's link or file in a shared folder.
bool resultExists(const std::filesystem::path& path);

}  // namespace removal
