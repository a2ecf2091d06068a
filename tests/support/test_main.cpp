// The GoogleTest suites' entry: GoogleTest's own, once the standard streams
// are sure to be open, and with every skipped case listed with its reason at
// the end (and recorded for the test command, see skip_report.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/skip_report.h"

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace {

class SkipLister : public ::testing::EmptyTestEventListener {
public:
    explicit SkipLister(std::string program) : program_(std::move(program)) {}

    void OnTestEnd(const ::testing::TestInfo& test) override {
        const ::testing::TestResult& result = *test.result();
        if (!result.Skipped()) return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.skipped() && part.message() != nullptr) reason += part.message();
        }
        if (reason.empty()) reason = "(no reason given)";
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        testing_support::recordSkip(program_, name, reason);
        skipped_.push_back(name + ": " + reason);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (skipped_.empty()) return;
        std::printf("Skipped %zu case(s):\n", skipped_.size());
        for (const std::string& line : skipped_) std::printf("  %s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    std::string program_;
    std::vector<std::string> skipped_;
};

}  // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipLister(argc > 0 ? argv[0] : "tests"));
    return RUN_ALL_TESTS();
}
