// A symbolic link that another user planted in a shared folder (one where
// anyone may write and only owners may remove, as /tmp), under the result's
// name or under the name of a folder on its way, never leads the run into
// the runner's own files: it is followed only where the kernel's protection
// of such folders would follow it, whatever the machine's setting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "file_test.h"

namespace {

using namespace removal_tests;

struct LinkCase {
    const char* name;
    bool linkByOtherUser = false;    // else by the runner (root)
    bool folderOfOtherUser = false;  // the shared folder belongs to the other user
    bool notSticky = false;          // a folder anyone may write, but not a shared one
    bool targetExists = false;
    bool forFolder = false;       // the link stands for the result's folder, not for the result
    bool relativeTarget = false;  // its target written from the folder that holds it
    bool followed = false;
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
    ::chmod(shared.c_str(), param.notSticky ? 0777 : 01777);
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
    const std::filesystem::path link = shared / (param.forFolder ? "proj" : "important.txt");
    const std::filesystem::path pointed = param.forFolder ? victim.parent_path() : victim;
    const std::filesystem::path target = param.relativeTarget ? ".." / pointed.lexically_relative(top.path()) : pointed;
    const std::string make = "ln -s " + target.string() + " " + link.string();
    ASSERT_TRUE(removal_tests::shell(param.linkByOtherUser ? "runuser -u " + user + " -- " + make : make));
    const std::filesystem::path result = param.forFolder ? link / "important.txt" : link;

    const testing_support::CommandOutcome outcome = testing_support::runTicked(top / "source.txt", result);

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (param.followed) {
        EXPECT_FALSE(outcome.failure) << outcome.description;
        EXPECT_EQ(readFile(victim), sampleResult);
        return;
    }
    ASSERT_EQ(outcome.failure, removal::FailureKind::ResultNotCreatable) << outcome.description;
    EXPECT_NE(outcome.description.find("«" + link.string() + "» — символическая ссылка пользователя «" + user + "»"),
              std::string::npos)
        << outcome.description;
    if (param.targetExists) {
        EXPECT_EQ(readFile(victim), "the runner's own\r\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(victim));
    }
    for (const auto& entry : std::filesystem::directory_iterator(top / "private"))
        EXPECT_EQ(entry.path(), victim) << "made through the link: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLink,
    ::testing::Values(
        LinkCase{.name = "OtherUsersToAnExistingFile", .linkByOtherUser = true, .targetExists = true},
        LinkCase{.name = "OtherUsersToAMissingFile", .linkByOtherUser = true},
        LinkCase{.name = "TheRunnersOwn", .targetExists = true, .followed = true},
        LinkCase{.name = "TheFolderOwnersOwn",
                 .linkByOtherUser = true,
                 .folderOfOtherUser = true,
                 .targetExists = true,
                 .followed = true},
        LinkCase{.name = "OtherUsersForTheFolder", .linkByOtherUser = true, .targetExists = true, .forFolder = true},
        LinkCase{.name = "OtherUsersForTheFolderToAMissingFile", .linkByOtherUser = true, .forFolder = true},
        LinkCase{.name = "OtherUsersForTheFolderWrittenRelative",
                 .linkByOtherUser = true,
                 .targetExists = true,
                 .forFolder = true,
                 .relativeTarget = true},
        LinkCase{.name = "TheRunnersOwnForTheFolder", .targetExists = true, .forFolder = true, .followed = true},
        LinkCase{.name = "TheRunnersOwnForTheFolderWrittenRelative",
                 .forFolder = true,
                 .relativeTarget = true,
                 .followed = true},
        LinkCase{.name = "TheFolderOwnersOwnForTheFolder",
                 .linkByOtherUser = true,
                 .folderOfOtherUser = true,
                 .targetExists = true,
                 .forFolder = true,
                 .followed = true},
        LinkCase{.name = "OtherUsersForTheFolderInAFolderNotShared",
                 .linkByOtherUser = true,
                 .notSticky = true,
                 .targetExists = true,
                 .forFolder = true,
                 .followed = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
