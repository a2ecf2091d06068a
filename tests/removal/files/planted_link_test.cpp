// A symbolic link that another user planted under the result's name in a
// shared folder (one where anyone may write and only owners may remove, as
// /tmp) never leads the run into the runner's own files: it is followed
// only where the kernel's protection of such folders would follow it,
// whatever the machine's setting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "file_test.h"

namespace {

using namespace removal_tests;

struct LinkCase {
    const char* name;
    bool linkByOtherUser;    // else by the runner (root)
    bool folderOfOtherUser;  // the shared folder belongs to the other user
    bool targetExists;
    bool followed;
};

class PlantedLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PlantedLink, IsFollowedOnlyWhereTheKernelWould) {
    const std::string user = removal_tests::ordinaryUser();
    if (user.empty()) GTEST_SKIP() << "needs root and an ordinary user";
    const LinkCase& param = GetParam();
    TempFolder top;
    ::chmod(top.path().c_str(), 0755);
    const std::filesystem::path shared = top / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    if (param.folderOfOtherUser) {
        ASSERT_TRUE(removal_tests::shell("chown " + user + " " + shared.string()));
    }
    std::filesystem::create_directory(top / "private");
    writeFile(top / "source.txt", sampleSource);
    const std::filesystem::path victim = top / "private" / "important.txt";
    if (param.targetExists) {
        writeFile(victim, "the runner's own\r\n");
        ::chmod(victim.c_str(), 0600);
    }
    const std::filesystem::path link = shared / "out.txt";
    const std::string make = "ln -s " + victim.string() + " " + link.string();
    ASSERT_TRUE(removal_tests::shell(param.linkByOtherUser ? "runuser -u " + user + " -- " + make : make));

    const testing_support::CommandOutcome outcome = testing_support::runTicked(top / "source.txt", link);

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (param.followed) {
        EXPECT_FALSE(outcome.failure) << outcome.description;
        EXPECT_EQ(readFile(victim), sampleResult);
        return;
    }
    ASSERT_EQ(outcome.failure, removal::FailureKind::ResultNotCreatable) << outcome.description;
    EXPECT_NE(outcome.description.find("«" + link.string() + "»"), std::string::npos) << outcome.description;
    EXPECT_NE(outcome.description.find("«" + user + "»"), std::string::npos) << outcome.description;
    if (param.targetExists) {
        EXPECT_EQ(readFile(victim), "the runner's own\r\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(victim));
    }
    for (const auto& entry : std::filesystem::directory_iterator(top / "private"))
        EXPECT_EQ(entry.path(), victim) << "made through the link: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLink,
                         ::testing::Values(LinkCase{"OtherUsersToAnExistingFile", true, false, true, false},
                                           LinkCase{"OtherUsersToAMissingFile", true, false, false, false},
                                           LinkCase{"TheRunnersOwn", false, false, true, true},
                                           LinkCase{"TheFolderOwnersOwn", true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
