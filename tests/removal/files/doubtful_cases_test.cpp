// The doubtful cases, each ending soundly: a source that another program
// changes during the run, a result whose folder goes away, a result on a
// pseudo file system, and a full disk reported once.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "child_run.h"
#include "loop_disk.h"
#include "record_lines.h"
#include "removal/run_failure.h"
#include "support/command_outcome.h"
#include "support/fake_view.h"
#include "support/temp_folder.h"

namespace {

using removal::FailureKind;
using removal_tests::ChildOptions;
using removal_tests::ChildRun;
using testing_support::FakeView;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

const ChildOptions pauseBeforeFilter{{"--pause-before-filter"}, {}, false, ""};

struct MeanwhileCase {
    const char* name;
    // Done while the run waits between creating its result and filtering.
    void (*meanwhile)(const TempFolder& folder);
    const char* inErrors;
    bool resultKept;  // the old result is still there, as it was
    bool linkedResult = false;  // with a second name: written in place
    const char* keptUnder = nullptr;  // where the old result must be as it was, after the change
};

// The source's time of change is set far back first, so that any change
// shows however quickly it follows.
void appendToTheSource(const TempFolder& folder) {
    std::ofstream(folder / "ddd.txt", std::ios::app | std::ios::binary) << "WP,9,z,z,z,\r\n";
}
void rewriteTheSourceInPlace(const TempFolder& folder) {
    std::string bytes = readFile(folder / "ddd.txt");
    bytes[bytes.size() - 4] = 'Z';
    std::fstream(folder / "ddd.txt", std::ios::in | std::ios::out | std::ios::binary) << bytes;
}
void renameTheResultsFolder(const TempFolder& folder) { std::filesystem::rename(folder / "out", folder / "moved"); }
void removeTheResultsFolder(const TempFolder& folder) {
    // A FUSE folder keeps the run's open temporary file as ".fuse_hidden…"
    // until the run closes it, so it can't be removed yet: it is emptied and
    // moved away, which the run sees alike.
    std::error_code notEmpty;
    std::filesystem::remove_all(folder / "out", notEmpty);
    if (notEmpty) std::filesystem::rename(folder / "out", folder / "removed");
}
void removeTheResult(const TempFolder& folder) { std::filesystem::remove(folder / "out" / "ddd_new.txt"); }

class ChangedDuringTheRun : public ::testing::TestWithParam<MeanwhileCase> {};

TEST_P(ChangedDuringTheRun, IsAFailureThatSaysSo) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    TempFolder folder;
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(100, 40);
    writeFile(folder / "ddd.txt", lines.source);
    std::filesystem::last_write_time(folder / "ddd.txt", std::filesystem::file_time_type{});
    std::filesystem::create_directory(folder / "out");
    const std::string old = "old result\r\n";
    writeFile(folder / "out" / "ddd_new.txt", old);
    if (GetParam().linkedResult) {
        std::filesystem::create_hard_link(folder / "out" / "ddd_new.txt", folder / "out" / "other_name.txt");
    }

    ChildRun run(folder / "ddd.txt", folder / "out" / "ddd_new.txt", pauseBeforeFilter);
    ASSERT_TRUE(run.waitForPause()) << run.errors();
    GetParam().meanwhile(folder);
    run.resume();
    run.wait();

    EXPECT_TRUE(run.failed()) << "reported as done";
    EXPECT_NE(run.errors().find(GetParam().inErrors), std::string::npos) << run.errors();
    if (GetParam().resultKept) {
        EXPECT_EQ(readFile(folder / "out" / "ddd_new.txt"), old);
    }
    if (GetParam().keptUnder != nullptr) {
        EXPECT_EQ(readFile(folder / GetParam().keptUnder), old) << "told as not written, but written there";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, ChangedDuringTheRun,
    ::testing::Values(
        MeanwhileCase{"SourceAppendedTo", appendToTheSource, "изменился во время работы", true},
        MeanwhileCase{"SourceRewrittenInPlace", rewriteTheSourceInPlace, "изменился во время работы", true},
        MeanwhileCase{"ResultsFolderRenamed", renameTheResultsFolder, "папки больше нет", false, false,
                      "moved/ddd_new.txt"},
        MeanwhileCase{"ResultsFolderRenamedInPlace", renameTheResultsFolder, "папки больше нет", false, true,
                      "moved/ddd_new.txt"},
        MeanwhileCase{"ResultsFolderRemoved", removeTheResultsFolder, "папки больше нет", false},
        MeanwhileCase{"ResultWrittenInPlaceRemoved", removeTheResult, "удалила или заменила", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Files of /proc take writes as commands; they are no place for a result,
// and are refused before anything is written to them.
class PseudoFileSystem : public ::testing::TestWithParam<const char*> {};

TEST_P(PseudoFileSystem, IsRefusedBeforeAnythingIsWritten) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", testing_support::sampleSource);
    const std::string before = readFile(GetParam());
    FakeView view;
    view.texts[0] = (folder / "ddd.txt").string();
    view.texts[1] = GetParam();
    view.overwrite = removal::OverwriteRule::WithoutAsking;

    const auto [failure, description] = testing_support::runCatchingFailure(view);

    EXPECT_EQ(failure, FailureKind::ResultNotCreatable) << description;
    EXPECT_EQ(readFile(GetParam()), before);
}

INSTANTIATE_TEST_SUITE_P(Proc, PseudoFileSystem, ::testing::Values("/proc/self/comm", "/proc/self/oom_score_adj"),
                         [](const auto& info) {
                             std::string name = std::filesystem::path(info.param).filename().string();
                             std::erase(name, '_');
                             return name;
                         });

// A full disk is reported once, not once for the failed write and again
// for the lines that could not follow it: on a small tmpfs, and at a
// file-size limit.
class DiskFull : public ::testing::TestWithParam<bool> {};

TEST_P(DiskFull, IsReportedOnce) {
    const bool smallTmpfs = GetParam();
    TempFolder folder;
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(3000, 400);
    writeFile(folder / "ddd.txt", lines.source);
    std::optional<removal_tests::LoopDisk> disk;
    std::filesystem::path resultFolder = folder.path();
    if (smallTmpfs) {
        disk.emplace(folder.path(), "tmpfs", 1);
        if (!disk->mounted()) GTEST_SKIP() << disk->whyNot();
        resultFolder = disk->root();
    }
    FakeView view;
    view.texts[0] = (folder / "ddd.txt").string();
    view.texts[1] = (resultFolder / "ddd_new.txt").string();
    view.overwrite = removal::OverwriteRule::WithoutAsking;

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 10000;
    if (!smallTmpfs) {
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const auto [failure, description] = testing_support::runCatchingFailure(view);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(failure, FailureKind::WriteFailed);
    const std::string text = "Не удаётся записать итоговый файл";
    const std::size_t first = description.find(text);
    ASSERT_NE(first, std::string::npos) << description;
    EXPECT_EQ(description.find(text, first + 1), std::string::npos) << "said twice: " << description;
    EXPECT_TRUE(removal_tests::isWholeLinesPrefix(readFile(resultFolder / "ddd_new.txt"), lines.result));
}

INSTANTIATE_TEST_SUITE_P(Write, DiskFull, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "SmallTmpfs" : "FileSizeLimit"); });

}  // namespace
