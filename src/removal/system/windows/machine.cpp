// The machine: its random source and its processors. Windows.

#include <windows.h>

#include <bcrypt.h>

#include "removal/system/platform_calls.h"

namespace removal::system {

bool randomBytes(void* buffer, std::size_t size) noexcept {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ULONG part = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
        bytes += part;
        size -= part;
    }
    return true;
}

bool anotherProcessorIsIdle() noexcept {
    // Windows counts no threads waiting to run; the idle time of all
    // processors over a short look stands in for it: at least one and a half
    // of the processors this process may use.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return false;
    int usable = 0;
    for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1) ++usable;
    if (usable < 2) return false;
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    FILETIME idle0, kernel0, user0, idle1, kernel1, user1;
    if (!::GetSystemTimes(&idle0, &kernel0, &user0)) return false;
    ::Sleep(20);
    if (!::GetSystemTimes(&idle1, &kernel1, &user1)) return false;
    // Kernel time includes idle time.
    const std::uint64_t total = (ticks(kernel1) - ticks(kernel0)) + (ticks(user1) - ticks(user0));
    const std::uint64_t idle = ticks(idle1) - ticks(idle0);
    if (total == 0) return false;
    SYSTEM_INFO information{};
    ::GetSystemInfo(&information);
    const double idleProcessors = static_cast<double>(idle) / static_cast<double>(total) * information.dwNumberOfProcessors;
    return idleProcessors >= 1.5;
}

}  // namespace removal::system
