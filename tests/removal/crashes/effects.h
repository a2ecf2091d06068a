#pragma once

// What a run did to the disk, as the crash explorer writes it down: each
// call that changes what a power cut could leave behind is an effect (a
// file's bytes or size, a file's sync, the watched folder's names, their
// sync), in the order the run made them. A Recorder of the platform's own
// writes them down while the run goes through its System.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "removal/system/system.h"

namespace crash_tests {

using Inode = std::uint64_t;
// The watched folder's names, each with the file it names.
using Names = std::map<std::string, Inode>;

struct Effect {
    enum class Kind { Write, SetSize, SyncFile, Rename, SyncFolder };
    Kind kind = Kind::Write;
    Inode inode = 0;
    std::uint64_t offset = 0;  // Write
    std::string bytes;         // Write
    std::uint64_t size = 0;    // SetSize
    // Rename: what one call (or one step of it) did to the folder's names,
    // taken as a whole: each name and the file it names after, none where it
    // went.
    std::vector<std::pair<std::string, std::optional<Inode>>> names;
    const char* call = "";
};

// A sync a run must not do without: the explorer must find the run broken.
// What each is on a platform its Recorder tells.
enum class SkippedSync { None, NewFileBeforeRename, FolderAfterRename, InPlaceResult };

class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    virtual ~Recorder() = default;

    // The System the run goes through while this records.
    virtual removal::system::System& system() = 0;
    // The folder's names and their files' bytes now: what is on the disk
    // before the run.
    virtual Names names() const = 0;
    virtual std::map<Inode, std::string> contents() const = 0;
    virtual const std::vector<Effect>& effects() const = 0;
};

// What a run can be made to meet: a disk with `room` bytes for files that
// weren't there before (until one that was is emptied), and one sync left out.
struct RecordedRun {
    std::optional<std::uint64_t> room;
    SkippedSync skipped = SkippedSync::None;
};

// The platform's Recorder for the files in `folder`.
std::unique_ptr<Recorder> startRecording(const std::filesystem::path& folder, const RecordedRun& run);

// The bytes of the files `names` name in `folder`, read through the C++ library.
std::map<Inode, std::string> contentsOf(const std::filesystem::path& folder, const Names& names);

}  // namespace crash_tests
