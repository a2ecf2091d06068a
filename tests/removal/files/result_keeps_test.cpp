// What a replaced result keeps of the old one: its permissions, owner and
// extended attributes, a symbolic link that named it; and where a new file
// can't keep the owner, the old file is written in place instead.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "file_test.h"

namespace {

using namespace removal_tests;

struct stat statusOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

void runCommand(const std::filesystem::path& source, const std::filesystem::path& result) {
    const testing_support::CommandOutcome outcome = testing_support::runTicked(source, result);
    EXPECT_FALSE(outcome.failure) << outcome.description;
}

TEST(ReplacedResult, KeepsItsPermissionsAndExtendedAttributes) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    const std::filesystem::path result = folder / "ddd_new.txt";
    writeFile(result, "old\r\n");
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    const std::string note = "kept";
    if (::setxattr(result.c_str(), "user.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "no extended attributes on this file system";

    runCommand(folder / "ddd.txt", result);

    EXPECT_EQ(readFile(result), sampleResult);
    EXPECT_EQ(statusOf(result).st_mode & 07777, 0640u);
    char value[16] = {};
    EXPECT_EQ(::getxattr(result.c_str(), "user.note", value, sizeof value), static_cast<ssize_t>(note.size()));
    EXPECT_EQ(std::string(value), note);
}

TEST(ReplacedResult, ALinkToItStaysALink) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    std::filesystem::create_directory(folder / "elsewhere");
    writeFile(folder / "elsewhere" / "ddd_new.txt", "old\r\n");
    std::filesystem::create_symlink(folder / "elsewhere" / "ddd_new.txt", folder / "link.txt");

    runCommand(folder / "ddd.txt", folder / "link.txt");

    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(readFile(folder / "elsewhere" / "ddd_new.txt"), sampleResult);
}

TEST(ReplacedResult, KeepsAnotherUsersOwnershipWhenRootRuns) {
    const std::string user = removal_tests::ordinaryUser();
    if (user.empty()) GTEST_SKIP() << "needs root and an ordinary user";
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    const std::filesystem::path result = folder / "ddd_new.txt";
    writeFile(result, "old\r\n");
    ASSERT_TRUE(removal_tests::shell("chown " + user + " " + result.string()));
    const uid_t owner = statusOf(result).st_uid;

    runCommand(folder / "ddd.txt", result);

    EXPECT_EQ(readFile(result), sampleResult);
    EXPECT_EQ(statusOf(result).st_uid, owner);
}

// An ordinary user may write root's world-writable result but can't make a
// new file root's: the old file is written in place and stays root's.
TEST(ReplacedResult, SomeoneElsesResultIsWrittenInPlace) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    removal_tests::ChildOptions options;
    options.user = removal_tests::ordinaryUser();
    if (options.user.empty()) GTEST_SKIP() << "needs root, to run as an ordinary user";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 01777);
    writeFile(folder / "ddd.txt", sampleSource);
    ::chmod((folder / "ddd.txt").c_str(), 0644);
    const std::filesystem::path result = folder / "ddd_new.txt";
    writeFile(result, "an old result longer than the new one\r\n");
    ::chmod(result.c_str(), 0666);
    const struct stat before = statusOf(result);

    removal_tests::ChildRun run(folder / "ddd.txt", result, options);
    run.wait();

    EXPECT_TRUE(run.succeeded()) << run.errors();
    EXPECT_EQ(readFile(result), sampleResult);
    const struct stat after = statusOf(result);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
}

}  // namespace
