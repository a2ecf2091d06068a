// A long run's work goes to a thread of its own, and where none can be had
// (the address space used up) it is done on the caller's thread instead of
// failing the run.
#include "window_core/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#ifndef _WIN32
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

TEST(StartOrRunHere, StartsAThreadWhereOneCanBeHad) {
    std::atomic<bool> ran{false};
    std::thread::id where;
    {
        const std::jthread worker = window_core::startOrRunHere([&] {
            where = std::this_thread::get_id();
            ran = true;
        });
        EXPECT_TRUE(worker.joinable());
    }
    EXPECT_TRUE(ran);
    EXPECT_NE(where, std::this_thread::get_id());
}

#ifndef _WIN32
// What the process has mapped now, in bytes.
rlim_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

constexpr char childMark[] = "START_OR_RUN_HERE_LIMITED";

// In a fresh process of its own (this test again, marked): one that has
// run a thread keeps its stack for the next, and needs no memory for it.
TEST(StartOrRunHere, DoesTheWorkHereWhereNoThreadCanStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory takes no address-space limit";
#endif
    if (std::getenv(childMark) != nullptr) {
        // Less room than a thread's stack takes.
        const rlimit limit{mappedBytes() + (rlim_t{1} << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        bool ran = false;
        std::thread::id where;
        const std::jthread worker = window_core::startOrRunHere([&] {
            where = std::this_thread::get_id();
            ran = true;
        });
        ::_exit(!ran ? 3 : worker.joinable() ? 4 : where != std::this_thread::get_id() ? 5 : 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(childMark, "1", 1);
        const char* const arguments[] = {"/proc/self/exe", "--gtest_filter=StartOrRunHere.DoesTheWorkHere*", nullptr};
        ::execv(arguments[0], const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not done, 4: a thread started after all, 5: done on another thread";
}
#endif

}  // namespace
