// The machine: its random source and its processors. Linux.

#include <chrono>
#include <fstream>
#include <limits>
#include <sched.h>
#include <string>
#include <sys/random.h>
#include <thread>

#include "removal/system/posix/retry.h"
#include "removal/system/system.h"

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

constexpr int idleLooks = 5;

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
        // One look catches, now and then, a kernel thread that runs for a
        // moment: the writeback and journal threads after a file was written
        // and synced (as the run before has just done), which made a quiet
        // machine look busy. A program that keeps a processor busy is seen at
        // every look; so a few looks a millisecond apart, and the first that
        // finds a processor free decides.
        for (int look = 0; look < idleLooks; ++look) {
            if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int runnable = runnableThreads();
            if (runnable <= 0) return false;
            if (CPU_COUNT(&usable) - (runnable - 1) >= 2) return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace removal::system
