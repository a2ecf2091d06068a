// The core suite's entry: GoogleTest's own, once the standard streams are
// sure to be open.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
    // Started with one of them closed (as a service or a CI runner may start
    // it), the next file opened would take its number: a FUSE program
    // started from here would lose its device when it lets go of its
    // input, and a child run's output would go into a test's file.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) < 0) (void)::open("/dev/null", O_RDWR);
    }
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
