#pragma once

// Settings that take a small source where only a large one goes otherwise:
// blocks and write buffers of 4 KiB, and, where asked, the source read in two
// halves from its first byte whatever the machine (a second processor idle
// or not, the bytes in memory or not), with the lines of the second half
// held back from 4 KiB on.

#include "removal/filter_run.h"

namespace testing_support {

inline removal::FilterSettings smallRunSettings(bool inHalves) {
    removal::FilterSettings settings;
    settings.sizes.readBlock = 4096;
    settings.sizes.writeBuffer = 4096;
    settings.halves = removal::HalvingPolicy::never();
    if (inHalves) {
        settings.halves.from = 0;
        settings.halves.needsAnIdleProcessor = false;
        settings.halves.needsBytesInMemory = false;
        settings.halves.stretch = 8192;
        settings.halves.keptBytesLimit = 4096;
    }
    return settings;
}

}  // namespace testing_support
