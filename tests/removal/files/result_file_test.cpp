// The result file on real file systems: what it keeps of itself, a second
// path to the source that device and inode can't reveal (a FUSE pass-through
// mount), a block device, and permissions as an ordinary user has them.
#include "removal/files/result_file.h"
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "fuse_mount.h"
#include "removal/removal_command.h"
#include "removal/run_failure.h"
#include "support/command_outcome.h"
#include "support/fake_view.h"
#include "support/temp_folder.h"

namespace {

using removal::FailureKind;
using removal::RunFailure;
using testing_support::FakeView;
using testing_support::readFile;
using testing_support::sampleResult;
using testing_support::sampleSource;
using testing_support::runCatchingFailure;
using testing_support::runTicked;
using Outcome = testing_support::CommandOutcome;
using testing_support::TempFolder;
using testing_support::writeFile;
using removal_tests::FuseMount;

const std::string failingSyncFileSystem = FAILING_SYNC_FILE_SYSTEM;

bool commandWorks(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(ResultFile, KeepsItsInodeModeAndLinks) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    writeFile(folder / "ddd_new.txt", "an old and longer result than the new one\r\n");
    std::filesystem::create_hard_link(folder / "ddd_new.txt", folder / "other_name.txt");
    ASSERT_EQ(::chmod((folder / "ddd_new.txt").c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat((folder / "ddd_new.txt").c_str(), &before), 0);

    const Outcome outcome = runTicked(folder / "ddd.txt", folder / "ddd_new.txt");
    ASSERT_FALSE(outcome.failure) << outcome.description;

    struct stat after {};
    ASSERT_EQ(::stat((folder / "ddd_new.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(readFile(folder / "other_name.txt"), sampleResult);
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), sampleResult);
}

// The folder seen a second time through a FUSE pass-through mount (bindfs):
// the same file there has another device number, as on a network share.
class PassThroughMount : public ::testing::Test {
protected:
    void SetUp() override {
        mount = std::make_unique<FuseMount>(real(), mirror(), "bindfs",
                                            "bindfs " + real().string() + " " + mirror().string());
        if (!mount->mounted()) GTEST_SKIP() << mount->whyNot();
        writeFile(real() / "ddd.txt", sampleSource);
    }
    void TearDown() override { mount.reset(); }
    std::filesystem::path real() const { return folder / "real"; }
    std::filesystem::path mirror() const { return folder / "mirror"; }

    TempFolder folder;
    std::unique_ptr<FuseMount> mount;
};

struct MirrorCase {
    const char* name;
    // Files to add in the real folder before the run.
    void (*arrange)(const std::filesystem::path& real);
    const char* source;  // "real/..." or "mirror/..."
    const char* result;
    std::optional<FailureKind> failure;
    const char* inDescription;
    const char* keptFile;  // a file in the real folder that must keep its bytes
};

void nothing(const std::filesystem::path&) {}
void hardLink(const std::filesystem::path& real) { std::filesystem::create_hard_link(real / "ddd.txt", real / "hard.txt"); }
void exactCopy(const std::filesystem::path& real) { std::filesystem::copy_file(real / "ddd.txt", real / "copy.txt"); }
void oldResult(const std::filesystem::path& real) { writeFile(real / "old.txt", sampleSource + "WP,4,x,y,z,\r\n"); }
// As long as the source, one byte different: not a copy.
void nearCopy(const std::filesystem::path& real) {
    std::string bytes = sampleSource;
    bytes[bytes.size() - 3] = 'e';
    writeFile(real / "old.txt", bytes);
}

class ThroughTheMount : public PassThroughMount, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(ThroughTheMount, TheSourceKeepsEveryByte) {
    const MirrorCase& mirrorCase = GetParam();
    mirrorCase.arrange(real());
    const std::string keptBefore = mirrorCase.keptFile ? readFile(real() / mirrorCase.keptFile) : "";

    const Outcome outcome = runTicked(folder / mirrorCase.source, folder / mirrorCase.result);

    EXPECT_EQ(outcome.failure, mirrorCase.failure) << outcome.description;
    if (mirrorCase.inDescription != nullptr) {
        EXPECT_NE(outcome.description.find(mirrorCase.inDescription), std::string::npos) << outcome.description;
    }
    EXPECT_EQ(readFile(real() / "ddd.txt"), sampleSource) << "the source changed";
    if (mirrorCase.keptFile != nullptr) {
        EXPECT_EQ(readFile(real() / mirrorCase.keptFile), keptBefore);
    }
    if (!mirrorCase.failure) {
        EXPECT_EQ(readFile(folder / mirrorCase.result), sampleResult);
    }
}

const char* const sameOrCopy = "тот же файл, что открыт как исходный, или его точная копия";

INSTANTIATE_TEST_SUITE_P(
    Fuse, ThroughTheMount,
    ::testing::Values(
        MirrorCase{"ResultIsTheSourceSeenThroughTheMount", nothing, "real/ddd.txt", "mirror/ddd.txt",
                   FailureKind::ResultAlreadyOpen, sameOrCopy, nullptr},
        MirrorCase{"SourceIsTheResultSeenThroughTheMount", nothing, "mirror/ddd.txt", "real/ddd.txt",
                   FailureKind::ResultAlreadyOpen, sameOrCopy, nullptr},
        MirrorCase{"ResultIsAHardLinkSeenThroughTheMount", hardLink, "real/ddd.txt", "mirror/hard.txt",
                   FailureKind::ResultAlreadyOpen, sameOrCopy, "hard.txt"},
        MirrorCase{"ResultIsAnExactCopyOnTheMount", exactCopy, "real/ddd.txt", "mirror/copy.txt",
                   FailureKind::ResultAlreadyOpen, sameOrCopy, "copy.txt"},
        MirrorCase{"ResultIsAnotherFileOnTheMount", oldResult, "real/ddd.txt", "mirror/old.txt", std::nullopt,
                   nullptr, nullptr},
        MirrorCase{"ResultOfTheSameSizeOnTheMount", nearCopy, "real/ddd.txt", "mirror/old.txt", std::nullopt,
                   nullptr, nullptr},
        MirrorCase{"NewResultOnTheMount", nothing, "mirror/ddd.txt", "mirror/new.txt", std::nullopt, nullptr,
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that takes the lines in but can't write them back: fsync fails on a
// FUSE folder made to fail it. The run ends with WriteFailed and no summary.
struct SyncCase {
    const char* name;
    bool resultExists;
};

class FailingSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(FailingSync, IsAWriteFailureAndNoSummary) {
    TempFolder folder;
    const std::filesystem::path real = folder / "real";
    const std::filesystem::path mountPoint = folder / "mount";
    const std::string program = "/usr/bin/python3";
    FuseMount mount(real, mountPoint, program,
                    program + " " + failingSyncFileSystem + " " + mountPoint.string() + " -o root=" + real.string());
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot() << " (the script needs python3-fuse)";
    writeFile(folder / "ddd.txt", sampleSource);
    if (GetParam().resultExists) writeFile(real / "ddd_new.txt", "old\r\n");

    FakeView view;
    view.texts[0] = (folder / "ddd.txt").string();
    view.texts[1] = (mountPoint / "ddd_new.txt").string();
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    const auto [failure, description] = runCatchingFailure(view);
    EXPECT_EQ(failure, FailureKind::WriteFailed) << description;
    EXPECT_NE(description.find(texts::systemErrorText(EIO)), std::string::npos) << description;
    EXPECT_TRUE(view.messages.empty()) << "a summary after a failed sync";
    EXPECT_EQ(readFile(folder / "ddd.txt"), sampleSource);
}

INSTANTIATE_TEST_SUITE_P(Fuse, FailingSync,
                         ::testing::Values(SyncCase{"NewResult", false}, SyncCase{"ExistingResult", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A block device is written over in place by no one: a loop device over a
// file whose bytes must stay as they are.
TEST(ResultFile, ABlockDeviceIsRefusedUntouched) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    const std::string backing(1 << 20, 'B');
    writeFile(folder / "disk.img", backing);
    FILE* attach = ::popen(("losetup -f --show " + (folder / "disk.img").string() + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(attach, nullptr);
    char device[256] = {};
    const bool attached = std::fgets(device, sizeof device, attach) != nullptr;
    const int status = ::pclose(attach);
    if (!attached || status != 0) GTEST_SKIP() << "no loop device available";
    std::string name(device);
    name.erase(name.find_last_not_of('\n') + 1);

    const Outcome outcome = runTicked(folder / "ddd.txt", name);
    EXPECT_TRUE(commandWorks("losetup -d " + name));

    EXPECT_EQ(outcome.failure, FailureKind::ResultNotCreatable) << outcome.description;
    EXPECT_NE(outcome.description.find("устройство"), std::string::npos) << outcome.description;
    EXPECT_EQ(readFile(folder / "disk.img"), backing);
}

// Here a name may end in spaces and dots, or be only spaces: the result
// gets it as given, and the file of the shorter name stays as it was.
TEST(ResultFile, ANameEndingInASpaceOrADotIsKeptAsGiven) {
    for (const char* name : {"ddd_new.txt ", "ddd_new.txt.", "   "}) {
        TempFolder folder;
        writeFile(folder / "ddd.txt", sampleSource);
        writeFile(folder / "ddd_new.txt", "old");
        const Outcome outcome = runTicked(folder / "ddd.txt", (folder / name).string());
        EXPECT_EQ(outcome.failure, std::nullopt) << name << ": " << outcome.description;
        EXPECT_EQ(readFile(folder / name), sampleResult) << name;
        EXPECT_EQ(readFile(folder / "ddd_new.txt"), "old") << name;
    }
}

// Permissions as an ordinary user meets them; root passes every such check,
// so these run only when the suite runs unprivileged (the test command does).
struct PermissionCase {
    const char* name;
    mode_t sourceMode;
    mode_t folderMode;                // of the folder holding the result
    std::optional<mode_t> resultMode;  // none: no result file before the run
    std::optional<FailureKind> failure;
};

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permissions, AsAnOrdinaryUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root passes every permission check";
    const PermissionCase& permissions = GetParam();
    TempFolder folder;
    const std::filesystem::path source = folder / "ddd.txt";
    const std::filesystem::path resultFolder = folder / "out";
    const std::filesystem::path result = resultFolder / "ddd_new.txt";
    writeFile(source, sampleSource);
    std::filesystem::create_directory(resultFolder);
    const std::string oldResult = "old\r\n";
    if (permissions.resultMode) {
        writeFile(result, oldResult);
        ASSERT_EQ(::chmod(result.c_str(), *permissions.resultMode), 0);
    }
    ASSERT_EQ(::chmod(source.c_str(), permissions.sourceMode), 0);
    ASSERT_EQ(::chmod(resultFolder.c_str(), permissions.folderMode), 0);

    const Outcome outcome = runTicked(source, result);

    ::chmod(resultFolder.c_str(), 0700);
    ::chmod(source.c_str(), 0600);
    if (permissions.resultMode) ::chmod(result.c_str(), 0600);
    EXPECT_EQ(outcome.failure, permissions.failure) << outcome.description;
    EXPECT_EQ(readFile(source), sampleSource);
    if (!permissions.failure) {
        EXPECT_EQ(readFile(result), sampleResult);
    } else if (permissions.resultMode) {
        EXPECT_EQ(readFile(result), oldResult);
    } else {
        EXPECT_FALSE(std::filesystem::exists(result));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Unprivileged, Permissions,
    ::testing::Values(PermissionCase{"SourceNotReadable", 0200, 0700, std::nullopt, FailureKind::SourceUnreadable},
                      PermissionCase{"ResultReadOnly", 0600, 0700, 0400, FailureKind::ResultNotCreatable},
                      PermissionCase{"ResultInAReadOnlyFolder", 0600, 0500, std::nullopt,
                                     FailureKind::ResultNotCreatable},
                      // The lines wait in the system's temporary folder instead.
                      PermissionCase{"WritableResultInAReadOnlyFolder", 0600, 0500, 0600, std::nullopt},
                      PermissionCase{"WriteOnlyResult", 0600, 0700, 0200, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
