#pragma once

// The core's one seam to the operating system. Every question the core asks
// the system goes through here; the implementation for the platform is
// chosen at build time (posix/ or windows/). Nothing here throws: failures
// come back as values, and the layers above turn them into RunFailures.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "removal/system/system_types.h"

namespace removal::system {

#include "removal/system/system_calls.inc"

}  // namespace removal::system
