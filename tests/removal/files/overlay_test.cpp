// An overlay mount, the usual root of a container: inside it each file has
// one identity, so results are replaced as on a local disk; only a path into
// one of its layers from outside can name the source a second time, and
// that one is caught by the bytes.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/command_outcome.h"
#include "support/temp_folder.h"

namespace {

using testing_support::CommandOutcome;
using testing_support::readFile;
using testing_support::runTicked;
using testing_support::sampleResult;
using testing_support::sampleSource;
using testing_support::TempFolder;
using testing_support::writeFile;

class OverlayMount {
public:
    // `lowerFile`, where given, is written into the lower layer before the mount.
    explicit OverlayMount(const std::filesystem::path& folder, const char* lowerFile = nullptr)
        : lower_(folder / "lower"), upper_(folder / "upper"), merged_(folder / "merged") {
        if (::geteuid() != 0) {
            whyNot_ = "mounting needs root";
            return;
        }
        for (const char* name : {"lower", "upper", "work", "merged"})
            std::filesystem::create_directories(folder / name);
        if (lowerFile != nullptr) writeFile(lower_ / lowerFile, sampleSource);
        const std::string options = "lowerdir=" + (folder / "lower").string() + ",upperdir=" + upper_.string() +
                                    ",workdir=" + (folder / "work").string();
        if (::mount("overlay", merged_.c_str(), "overlay", 0, options.c_str()) != 0) {
            whyNot_ = "no overlay mount possible here";
            return;
        }
        mounted_ = true;
    }
    ~OverlayMount() {
        if (mounted_) ::umount(merged_.c_str());
    }
    OverlayMount(const OverlayMount&) = delete;
    OverlayMount& operator=(const OverlayMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& lower() const { return lower_; }
    const std::filesystem::path& upper() const { return upper_; }
    const std::filesystem::path& merged() const { return merged_; }

private:
    std::filesystem::path lower_;
    std::filesystem::path upper_;
    std::filesystem::path merged_;
    bool mounted_ = false;
    std::string whyNot_;
};

TEST(OverlayMount, AnOldResultThatHoldsTheSourcesStartIsReplaced) {
    TempFolder folder;
    OverlayMount overlay(folder.path());
    if (!overlay.mounted()) GTEST_SKIP() << overlay.whyNot();
    // The old result holds the start of the source, as a result does when
    // the first duplicate comes late: a file system whose identities prove
    // nothing could not tell it from the source itself.
    writeFile(overlay.merged() / "ddd.txt", sampleSource);
    writeFile(overlay.merged() / "ddd_new.txt", "H\r\nWP,1,a,b,c,\r\n");

    const CommandOutcome outcome = runTicked(overlay.merged() / "ddd.txt", overlay.merged() / "ddd_new.txt");

    EXPECT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(readFile(overlay.merged() / "ddd_new.txt"), sampleResult);
}

TEST(OverlayMount, TheSourceNamedThroughItsLayerIsNotWritten) {
    TempFolder folder;
    OverlayMount overlay(folder.path());
    if (!overlay.mounted()) GTEST_SKIP() << overlay.whyNot();
    writeFile(overlay.merged() / "ddd.txt", sampleSource);
    ASSERT_TRUE(std::filesystem::exists(overlay.upper() / "ddd.txt"));

    const CommandOutcome outcome = runTicked(overlay.merged() / "ddd.txt", overlay.upper() / "ddd.txt");

    EXPECT_EQ(outcome.failure, removal::FailureKind::ResultAlreadyOpen) << outcome.description;
    EXPECT_EQ(readFile(overlay.merged() / "ddd.txt"), sampleSource);
}

// The source named through its lower layer, from outside the overlay, and
// the result through the overlay: the bytes prove them one file and the run
// is refused, without a copy of the file made in the upper layer, as
// opening it for writing would make.
TEST(OverlayMount, ARefusedResultIsNotCopiedUp) {
    TempFolder folder;
    OverlayMount overlay(folder.path(), "ddd.txt");
    if (!overlay.mounted()) GTEST_SKIP() << overlay.whyNot();

    const CommandOutcome outcome = runTicked(overlay.lower() / "ddd.txt", overlay.merged() / "ddd.txt");

    EXPECT_EQ(outcome.failure, removal::FailureKind::ResultAlreadyOpen) << outcome.description;
    EXPECT_FALSE(std::filesystem::exists(overlay.upper() / "ddd.txt")) << "copied into the upper layer";
    EXPECT_EQ(readFile(overlay.merged() / "ddd.txt"), sampleSource);
}

}  // namespace
