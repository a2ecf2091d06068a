// The machine: its random source and its processors. Linux.

#include <chrono>
#include <fstream>
#include <limits>
#include <sched.h>
#include <string>
#include <sys/random.h>
#include <thread>

#include "removal/system/posix/idle_looks.h"
#include "removal/system/posix/retry.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

bool randomBytes(void* buffer, std::size_t size) noexcept {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = posix::retryOnInterrupt([&] { return ::getrandom(bytes + filled, size - filled, 0); });
        if (got <= 0) return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

namespace {

// Threads of the whole system ready to run at this moment, this one included;
// none when that can't be told.
int runnableThreads() {
    std::ifstream stat("/proc/stat");
    for (std::string name; stat >> name;) {
        if (name == "procs_running") {
            int count = 0;
            return stat >> count ? count : 0;
        }
        stat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

}  // namespace

bool anotherProcessorIsIdle() noexcept {
    try {
        cpu_set_t usable;
        if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return false;
        return posix::anotherIdleAtSomeLook(CPU_COUNT(&usable), runnableThreads,
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    } catch (...) {
        return false;
    }
}

}  // namespace removal::system
