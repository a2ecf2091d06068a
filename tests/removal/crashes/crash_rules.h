#pragma once

// What a platform's file systems keep of a run's changes at a power cut,
// as far as the platform documents it: the rules the explorer builds the
// states of a crash point by (crash_states.h). Files' bytes are the same
// everywhere: a sync keeps a file's bytes and size, and of what came after
// it each 4 KiB block may hold any of its versions, the size any of them.
// What differs is the names: posix_rules.cpp, windows_rules.cpp.

namespace crash_tests {

struct CrashRules {
    // Whether the changes of names reach the disk in the order they were
    // made (a log), so that a power cut keeps some first ones of those not
    // yet on it; else each one is kept or lost on its own.
    bool namesInOrder = false;
    // Whether a file's sync puts its own new names on the disk too, and
    // (names in order) every change of names made before them.
    bool fileSyncKeepsItsNames = false;
};

const CrashRules& platformCrashRules();

}  // namespace crash_tests
