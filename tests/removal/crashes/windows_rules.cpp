// What Windows documents of what reaches the disk, as the explorer's rules.
// Nothing is taken to be on the disk that the documentation doesn't say is.
//
// - WriteFile: the bytes go to the system's cache, which writes them to the
//   disk later, in no promised order ("File Caching"): of bytes not flushed,
//   each 4 KiB block may hold any version of it, the size any of them.
// - FlushFileBuffers on a file "writes all the buffered information for a
//   specified file to the device": its data, and its metadata too (its
//   size, its names), which "File Caching" says write-through alone leaves
//   in the cache and FlushFileBuffers flushes.
// - Creating, renaming and deleting files, and a file's size, are NTFS's
//   metadata, which it writes to its log before it changes them on the disk
//   and replays from the log after a failure ("NTFS overview", reliability
//   and recoverability): they are kept in the order made, some first ones
//   of those not flushed yet, never a later one without an earlier one. A
//   flush of the log for one change keeps every change before it.
// - MoveFileExW with MOVEFILE_WRITE_THROUGH "does not return until the file
//   is actually moved on the disk"; without it, nothing is said.
// - ReplaceFileW: see replaceFileSteps.

#include <windows.h>

#include "crash_rules.h"
#include "windows_rules.h"

namespace crash_tests {

const CrashRules& platformCrashRules() {
    static const CrashRules rules{.namesInOrder = true, .fileSyncKeepsItsNames = true};
    return rules;
}

// The documentation of ReplaceFileW names the steps it combines: "save the
// data to a new file, rename the original file using a temporary name,
// rename the new file to have the same name as the original file, and
// delete the original file". It promises neither that they are one change
// nor that any of them is on the disk when it returns: each step is a change
// of names of its own, after which the original's name may name nothing.
// The temporary name is none of the explorer's: the original goes.
std::vector<Effect> replaceFileSteps(const std::string& replaced, const std::string& replacement,
                                     Inode replacementFile) {
    Effect originalAway;
    originalAway.kind = Effect::Kind::Rename;
    originalAway.call = "ReplaceFileW: the original under a temporary name";
    originalAway.names.emplace_back(replaced, std::nullopt);
    Effect newIn;
    newIn.kind = Effect::Kind::Rename;
    newIn.call = "ReplaceFileW: the new file under the original's name";
    newIn.names.emplace_back(replaced, replacementFile);
    newIn.names.emplace_back(replacement, std::nullopt);
    return {originalAway, newIn};
}

bool moveIsOnDiskWhenDone(unsigned long flags) { return (flags & MOVEFILE_WRITE_THROUGH) != 0; }

}  // namespace crash_tests
