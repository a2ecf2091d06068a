// A file that another user put under the result's name in a shared folder
// (one where anyone may write and only owners may remove, as /tmp) never
// receives the runner's lines: its owner would read them there. It is
// refused, and left byte for byte as it was, wherever the machine's own
// protection of such files is off; and the run that found the name free
// never puts its result over a file planted since.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_test.h"
#include "support/fake_view.h"

namespace {

using namespace removal_tests;

constexpr char plantedBytes[] = "planted\r\nWP,9,z,z,z,\r\n";

enum class Who { Root, Tester, Nobody };

struct Folks {
    std::string tester;
    std::string nameOf(Who who) const {
        switch (who) {
        case Who::Root: return "root";
        case Who::Tester: return tester;
        case Who::Nobody: return "nobody";
        }
        return {};
    }
};

// Root, the ordinary test user and a third user that owns nothing of the
// test's, or empty with the reason in `whyNot`.
std::optional<Folks> folks(std::string& whyNot) {
    const std::string tester = removal_tests::ordinaryUser();
    if (tester.empty()) {
        whyNot = "needs root and an ordinary user";
        return {};
    }
    if (!removal_tests::shell("id -u nobody")) {
        whyNot = "needs the user nobody as a third user";
        return {};
    }
    return Folks{tester};
}

// A file of `owner`'s, readable and writable by anyone, made by that user.
void plant(const Folks& users, Who owner, const std::filesystem::path& file) {
    const std::string make =
        "printf 'planted\\r\\nWP,9,z,z,z,\\r\\n' > '" + file.string() + "'; chmod 666 '" + file.string() + "'";
    const std::string command = owner == Who::Root ? "sh -c \"" + make + "\""
                                                   : "runuser -u " + users.nameOf(owner) + " -- sh -c \"" + make + "\"";
    ASSERT_TRUE(removal_tests::shell(command)) << command;
    ASSERT_EQ(readFile(file), plantedBytes);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A shared folder (or, unshared, one anyone may write) and the source
// beside it, readable by every user of the test.
class SharedFolderOf {
public:
    SharedFolderOf(const Folks& users, Who owner, bool sticky) {
        ::chmod(top_.path().c_str(), 0755);
        std::filesystem::create_directory(shared());
        ::chmod(shared().c_str(), sticky ? 01777 : 0777);
        if (owner != Who::Root) {
            EXPECT_TRUE(removal_tests::shell("chown " + users.nameOf(owner) + " " + shared().string()));
        }
        writeFile(source(), testing_support::sampleSource);
        ::chmod(source().c_str(), 0644);
    }
    std::filesystem::path shared() const { return top_ / "shared"; }
    std::filesystem::path source() const { return top_ / "source.txt"; }
    std::filesystem::path result() const { return shared() / "out.txt"; }

private:
    TempFolder top_;
};

struct PlantedCase {
    const char* name;
    Who runner;
    Who planter;
    Who folderOwner;
    bool sticky;
    bool refused;
};

class PlantedFile : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedFile, IsWrittenOnlyWhereTheKernelWouldLetItBe) {
    const PlantedCase& param = GetParam();
    std::string whyNot;
    const std::optional<Folks> users = folks(whyNot);
    if (!users) GTEST_SKIP() << whyNot;
    if (param.runner != Who::Root && !removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    const SharedFolderOf folder(*users, param.folderOwner, param.sticky);
    ASSERT_NO_FATAL_FAILURE(plant(*users, param.planter, folder.result()));
    struct stat before {};
    ASSERT_EQ(::stat(folder.result().c_str(), &before), 0);

    bool failed = false;
    std::string description;
    if (param.runner == Who::Root) {
        const testing_support::CommandOutcome outcome = testing_support::runTicked(folder.source(), folder.result());
        failed = outcome.failure.has_value();
        description = outcome.description;
        if (failed) {
            EXPECT_EQ(outcome.failure, removal::FailureKind::ResultNotCreatable) << description;
        }
    } else {
        ChildOptions options;
        options.user = users->nameOf(param.runner);
        ChildRun run(folder.source(), folder.result(), options);
        run.wait();
        failed = !run.succeeded();
        description = run.errors();
        if (failed) {
            EXPECT_TRUE(run.failed()) << description;
        }
    }

    if (!param.refused) {
        EXPECT_FALSE(failed) << description;
        EXPECT_EQ(readFile(folder.result()), testing_support::sampleResult);
        return;
    }
    ASSERT_TRUE(failed) << "the other user's file took the lines";
    const std::string owner = users->nameOf(param.planter);
    EXPECT_NE(description.find("«" + folder.result().string() + "» — файл пользователя «" + owner + "»"),
              std::string::npos)
        << description;
    // The same file, as it was: neither written nor replaced, nor read into
    // a file of the run's beside it.
    struct stat after {};
    ASSERT_EQ(::stat(folder.result().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(readFile(folder.result()), plantedBytes);
    EXPECT_EQ(namesIn(folder.shared()), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlantedFile,
    ::testing::Values(PlantedCase{"OtherUsersInASharedFolder", Who::Root, Who::Tester, Who::Root, true, true},
                      PlantedCase{"ByAThirdUserForAnOrdinaryRunner", Who::Tester, Who::Nobody, Who::Root, true, true},
                      PlantedCase{"TheRunnersOwn", Who::Root, Who::Root, Who::Root, true, false},
                      PlantedCase{"AnOrdinaryRunnersOwn", Who::Tester, Who::Tester, Who::Root, true, false},
                      PlantedCase{"TheFolderOwnersOwn", Who::Root, Who::Tester, Who::Tester, true, false},
                      PlantedCase{"InAFolderNotShared", Who::Root, Who::Tester, Who::Root, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The window asks before overwriting a result; about another user's file
// there it asks nothing, the run refuses it at once.
TEST(PlantedFileQuestion, IsNotAskedAboutAnotherUsersFile) {
    std::string whyNot;
    const std::optional<Folks> users = folks(whyNot);
    if (!users) GTEST_SKIP() << whyNot;
    const SharedFolderOf folder(*users, Who::Root, true);
    ASSERT_NO_FATAL_FAILURE(plant(*users, Who::Tester, folder.result()));
    testing_support::FakeView view;
    view.texts[0] = folder.source().string();
    view.texts[1] = folder.result().string();
    view.answers = {removal::Answer::Yes};

    const testing_support::CommandOutcome outcome = testing_support::runCatchingFailure(view);

    EXPECT_EQ(outcome.failure, removal::FailureKind::ResultNotCreatable) << outcome.description;
    for (const std::string& message : view.messages) EXPECT_FALSE(message.starts_with("ask: ")) << message;
    EXPECT_EQ(readFile(folder.result()), plantedBytes);
}

// Another user's file put under the name after the run looked at it: the
// run that found its own file there doesn't write the other one opened
// in its place (stopped at the sweep of its folder, between the look and
// the open), and the one that found the name free doesn't put its result
// over a file planted before the commit.
TEST(PlantedFileMeanwhile, OverTheRunnersOwnBeforeItIsOpened) {
    std::string whyNot;
    const std::optional<Folks> users = folks(whyNot);
    if (!users) GTEST_SKIP() << whyNot;
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
    const SharedFolderOf folder(*users, Who::Root, true);
    // A stand-in that a killed run of root's left: the sweep locks it.
    const std::filesystem::path left = folder.shared() / ".udd~Ab3dE6gH";
    writeFile(left, "left\r\n");
    const std::filesystem::path waiting = folder.shared() / "waiting.txt";
    ASSERT_NO_FATAL_FAILURE(plant(*users, Who::Tester, waiting));
    writeFile(folder.result(), "the runner's own\r\n");

    // The source's lock, then the sweep's.
    ChildOptions options;
    options.callShim = true;
    options.environment = {{"SHIM_AT", "2"}, {"SHIM_ACTION", "stop"}, {"SHIM_CALLS", "flock"}};
    ChildRun run(folder.source(), folder.result(), options);
    run.wait();
    ASSERT_TRUE(run.stopped()) << run.errors();
    ASSERT_TRUE(std::filesystem::exists(left)) << "stopped past the sweep";
    std::filesystem::rename(waiting, folder.result());
    run.continueStopped();
    run.wait();

    EXPECT_TRUE(run.failed()) << run.errors();
    EXPECT_NE(run.errors().find("файл пользователя «" + users->tester + "»"), std::string::npos) << run.errors();
    EXPECT_EQ(readFile(folder.result()), plantedBytes);
}

TEST(PlantedFileMeanwhile, WhereTheNameWasFreeWhenLookedAt) {
    std::string whyNot;
    const std::optional<Folks> users = folks(whyNot);
    if (!users) GTEST_SKIP() << whyNot;
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    const SharedFolderOf folder(*users, Who::Root, true);

    ChildRun run(folder.source(), folder.result(), ChildOptions{{"--pause-before-filter"}, {}, false, ""});
    ASSERT_TRUE(run.waitForPause()) << run.errors();
    ASSERT_NO_FATAL_FAILURE(plant(*users, Who::Tester, folder.result()));
    run.resume();
    run.wait();

    EXPECT_TRUE(run.failed()) << run.errors();
    EXPECT_EQ(readFile(folder.result()), plantedBytes);
    EXPECT_EQ(namesIn(folder.shared()), std::vector<std::string>{"out.txt"});
}

}  // namespace
