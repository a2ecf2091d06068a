// A failure that comes before the result is touched blames the right folder
// and leaves the result exactly as it was, with no empty file where there
// was none: the temporary file's folder full or closed, or no temporary file
// possible at all. A named temporary file beside the result comes before
// the system's temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "file_test.h"
#include "fuse_mount.h"
#include "loop_disk.h"

namespace {

using namespace removal_tests;

enum class TemporaryFolder { Full, ReadOnly };

struct EarlyCase {
    const char* name;
    TemporaryFolder temporary;
    const char* title;  // the failure's title in the report
};

// The result's folder takes no new file from the user, so the lines must
// wait in the temporary folder; that one is full, or closed to the user too.
class TemporaryFolderFails : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(TemporaryFolderFails, NamesItAndLeavesTheResultAsItWas) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    const std::string user = removal_tests::ordinaryUser();
    if (user.empty()) GTEST_SKIP() << "needs root, to run as an ordinary user";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(3000, 1000);
    writeFile(folder / "ddd.txt", lines.source);
    ::chmod((folder / "ddd.txt").c_str(), 0644);
    const std::filesystem::path closed = folder / "closed";
    std::filesystem::create_directory(closed);
    const std::filesystem::path result = closed / "ddd_new.txt";
    const std::string old = "old result\r\n";
    writeFile(result, old);
    ASSERT_TRUE(removal_tests::shell("chown " + user + " " + result.string()));
    ::chmod(closed.c_str(), 0755);

    std::optional<LoopDisk> small;
    std::filesystem::path temporary = folder / "temporary";
    if (GetParam().temporary == TemporaryFolder::Full) {
        small.emplace(folder.path(), "tmpfs", 1);
        if (!small->mounted()) GTEST_SKIP() << small->whyNot();
        temporary = small->root();
    } else {
        std::filesystem::create_directory(temporary);
        ::chmod(temporary.c_str(), 0555);
    }

    ChildOptions options;
    options.user = user;
    options.environment = {{"TMPDIR", temporary.string()}};
    ChildRun run(folder / "ddd.txt", result, options);
    run.wait();

    EXPECT_TRUE(run.failed()) << run.errors();
    EXPECT_NE(run.errors().find(GetParam().title), std::string::npos) << run.errors();
    EXPECT_NE(run.errors().find("«" + temporary.string() + "»"), std::string::npos)
        << "the temporary folder is not named: " << run.errors();
    EXPECT_EQ(readFile(result), old);
    EXPECT_EQ(readFile(folder / "ddd.txt"), lines.source);
}

INSTANTIATE_TEST_SUITE_P(
    Unprivileged, TemporaryFolderFails,
    ::testing::Values(EarlyCase{"Full", TemporaryFolder::Full, "Итоговый файл не записывается"},
                      EarlyCase{"ReadOnly", TemporaryFolder::ReadOnly, "Итоговый файл не создаётся"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder on a FUSE mount has no files without a name: the lines wait in a
// named file beside the result, and a system temporary folder that can't be
// used is never needed. No empty result is made before the lines are ready.
TEST(TemporaryFile, ANamedOneBesideTheResultComesFirst) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    TempFolder folder;
    const std::filesystem::path real = folder / "real";
    const std::filesystem::path mirror = folder / "mirror";
    removal_tests::FuseMount mount(real, mirror, "bindfs", "bindfs " + real.string() + " " + mirror.string());
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(20, 40);
    writeFile(folder / "ddd.txt", lines.source);

    ChildOptions options;
    options.environment = {{"TMPDIR", (folder / "missing").string()}};
    ChildRun run(folder / "ddd.txt", mirror / "ddd_new.txt", options);
    run.wait();

    EXPECT_TRUE(run.succeeded()) << run.errors();
    ASSERT_TRUE(std::filesystem::exists(real / "ddd_new.txt")) << "no result";
    EXPECT_EQ(readFile(real / "ddd_new.txt"), lines.result);
    const std::vector<std::string> names = removal_tests::namesLeftIn(real);
    EXPECT_EQ(names.size(), 1u) << "the temporary file was left behind: " << removal_tests::joined(names);
}

}  // namespace
