// A POSIX file system's rules: fsync of a file keeps its bytes and size
// (POSIX, fsync()), not its name; a folder's names reach the disk with
// fsync of the folder, and until then each rename, link or unlink may be
// kept or lost on its own: POSIX orders none of them against another.

#include "crash_rules.h"

namespace crash_tests {

const CrashRules& platformCrashRules() {
    static const CrashRules rules{.namesInOrder = false, .fileSyncKeepsItsNames = false};
    return rules;
}

}  // namespace crash_tests
