#pragma once

#include <cerrno>

#include "removal/system/platform_calls.h"

namespace removal::system::posix {

// A system call, again for as long as a signal interrupts it.
template <class Call>
auto retryOnInterrupt(Call&& call) {
    for (;;) {
        const auto outcome = call();
        if (!(outcome == -1 && errno == EINTR)) return outcome;
    }
}

// errno as the core's error: its kind, and the number for its text.
Error errorFrom(int errorNumber) noexcept;
inline Error lastError() noexcept { return errorFrom(errno); }

}  // namespace removal::system::posix
