/*
 * Runs the removal command end to end against a FakeView. The view supplies the source and result
 * paths, the answers to the overwrite question, and hooks into file steps and block reads, and it
 * records messages, the order of steps and the folder each step names. Real files in a temporary
 * folder let the tests check what the result holds, that the source stays unchanged and that the
 * run leaves no descriptor open. The cases cover empty and missing paths, new and existing results
 * under each overwrite rule, a stop during a file step, running out of memory, relative and
 * home-relative names, and the wildcard test for an existing result.
 */
#include "removal/removal_command.h"
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

#include <dirent.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "removal/run_failure.h"
#include "support/command_outcome.h"
#include "support/fake_view.h"
#include "support/temp_folder.h"

namespace {

using removal::Answer;
using removal::FailureKind;
using removal::OverwriteRule;
using removal::RunFailure;
using testing_support::FakeView;
using testing_support::readFile;
using testing_support::sampleResult;
using testing_support::sampleSource;
using testing_support::TempFolder;
using testing_support::writeFile;

// This is the question's fixed text with the view's "ask: " prefix; the tests append the result
// path as typed.
const std::string question = "ask: Можно ли затереть существующий итоговый файл ";

// The files the process holds open. On Windows its handles: Wine's own
// descriptors for them come and go with its cache, so theirs can't be
// counted.
int openDescriptorCount() {
#ifdef _WIN32
    DWORD handles = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
    return static_cast<int>(handles);
#else
    // Elsewhere each entry of /proc/self/fd counts, including "." and ".." and the descriptor of
    // the open folder itself. These extras are the same on every call, so only differences between
    // two counts are used.
    int count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder) != nullptr) ++count;
        ::closedir(folder);
    }
    return count;
#endif
}

class RemovalCommand : public ::testing::Test {
protected:
    // Each test starts with the sample source written and both fields filled, and tests that need
    // other paths overwrite view.texts.
    void SetUp() override {
        writeFile(source(), sampleSource);
        view.texts[0] = source();
        view.texts[1] = result();
    }
    std::string source() const { return (folder / "ddd.txt").string(); }
    std::string result() const { return (folder / "ddd_new.txt").string(); }

    TempFolder folder;
    FakeView view;
};

struct EmptyFieldCase {
    const char* name;
    std::string source;
    std::string result;
    std::string message;
};

class RemovalCommandEmptyField : public RemovalCommand, public ::testing::WithParamInterface<EmptyFieldCase> {};

TEST_P(RemovalCommandEmptyField, ReportsTheFirstEmptyFieldAndOpensNothing) {
    // The source field is checked first: with both fields empty only the source is reported, and
    // an empty result field is reported even when the source path does not exist.
    view.texts[0] = GetParam().source;
    view.texts[1] = GetParam().result;
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{GetParam().message});
    // An empty field must be reported before any file is created.
    EXPECT_FALSE(std::filesystem::exists(result()));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RemovalCommandEmptyField,
    ::testing::Values(EmptyFieldCase{"Both", "", "", "info: Не указан Исходный файл :"},
                      EmptyFieldCase{"Source", "", "x.txt", "info: Не указан Исходный файл :"},
                      EmptyFieldCase{"Result", "/no/such/source", "", "info: Не указан Итоговый файл :"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemovalCommand, NewResultIsWrittenWithoutAQuestion) {
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{"info: Сформировано 4 строк."});
    EXPECT_EQ(readFile(result()), sampleResult);
}

// Memory running out during the run is no failure of the files, but the
// report must still say what the result holds: the whole lines before it.
TEST_F(RemovalCommand, RunningOutOfMemorySaysTheResultIsIncomplete) {
    // Each record has its own field 2, k1 to k9000, plus a padding field, so the source spans many
    // blocks.
    std::string records = "H\r\n";
    for (int number = 1; number <= 9000; ++number)
        records += "WP," + std::to_string(number) + ",k" + std::to_string(number) + ",c,d,padding to pass a block\r\n";
    writeFile(source(), records);
    writeFile(result(), "old\r\n");
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    // The hook throws std::bad_alloc from a block read, and the run must turn it into a RunFailure
    // rather than let it escape.
    view.onBlockRead = [] { throw std::bad_alloc(); };
    try {
        removal::runRemoval(view);
        FAIL() << "no failure raised";
    } catch (const removal::RunFailure& raised) {
        EXPECT_EQ(raised.kind(), removal::FailureKind::OutOfMemory) << texts::failureDescription(raised);
        EXPECT_EQ(raised.resultState(), removal::ResultState::WholeLines);
        EXPECT_EQ(texts::failureDescription(raised), "Не хватило памяти. Итоговый файл «" + result() +
                                                         "» неполон: в нём заголовок и записи, решённые до сбоя.");
    }
    // The written bytes must be a prefix of the source, more than 1000 bytes long, shorter than
    // the source and ending in a CRLF, so only whole lines were written.
    const std::string written = readFile(result());
    EXPECT_EQ(records.substr(0, written.size()), written);
    EXPECT_GT(written.size(), std::size_t{1000}) << "the records decided before the failure";
    EXPECT_LT(written.size(), records.size());
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

TEST_F(RemovalCommand, OnlyAHeaderFormsTwoLines) {
    // A source of one line with no terminator still gives a count of 2 lines.
    writeFile(source(), "HEADER");
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{"info: Сформировано 2 строк."});
}

TEST_F(RemovalCommand, ExistingResultIsOverwrittenOnYes) {
    // The old result is longer than the new one, so an exact match shows the file was cut to the
    // new length with no old tail left.
    writeFile(result(), "old result, longer than the new one will be........................");
    view.answers = {Answer::Yes};
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, (std::vector<std::string>{question + result(), "info: Сформировано 4 строк."}));
    EXPECT_EQ(readFile(result()), sampleResult);
}

TEST_F(RemovalCommand, DeclinedOverwriteChangesNothingAndAsksAgainNextTime) {
    writeFile(result(), "old");
    // The count is taken after the old result is written, so only descriptors the run leaves open
    // change it.
    const int descriptorsBefore = openDescriptorCount();
    view.answers = {Answer::No};
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{question + result()});
    EXPECT_EQ(readFile(result()), "old");
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore) << "the source was left open";

    // A second run asks again: a refusal is not remembered, and the source stays untouched.
    view.answers = {Answer::No};
    removal::runRemoval(view);
    EXPECT_EQ(view.messages.size(), 2u);
    // messages accumulates across runs, so the new question is entry 1.
    EXPECT_EQ(view.messages[1], question + result());
    EXPECT_EQ(readFile(source()), sampleSource);
}

TEST_F(RemovalCommand, OverwritesWithoutAskingWhenTheViewSaysSo) {
    writeFile(result(), "old");
    view.overwrite = OverwriteRule::WithoutAsking;
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{"info: Сформировано 4 строк."});
    EXPECT_EQ(readFile(result()), sampleResult);
}

// Every step that touches a file goes through the view, in the order of
// effects, with the question between them on the view's own thread.
struct FileStepCase {
    const char* name;
    bool resultExists;
    OverwriteRule overwrite;
    std::vector<Answer> answers;
    std::vector<std::string> timeline;  // "%r" stands for the result's path
};

class RemovalCommandFileSteps : public RemovalCommand, public ::testing::WithParamInterface<FileStepCase> {};

TEST_P(RemovalCommandFileSteps, GoThroughTheViewAroundTheQuestion) {
    const FileStepCase& c = GetParam();
    if (c.resultExists) writeFile(result(), "old\r\n");
    view.overwrite = c.overwrite;
    view.answers.assign(c.answers.begin(), c.answers.end());
    // Nothing is open before the first step, and the source is open by the
    // question: the steps really are the work.
    bool sourceOpenAtFirstStep = true;
    // The count is taken before the run, and at step 1 it must still be equal.
    // sourceOpenAtFirstStep starts as true, so a step 1 that never comes also fails the test.
    const int before = openDescriptorCount();
    view.duringFileStep = [&](int step) {
        if (step == 1) sourceOpenAtFirstStep = openDescriptorCount() != before;
    };
    removal::runRemoval(view);
    std::vector<std::string> expected;
    // Each "%r" in the expected timeline becomes the result's path; only the first occurrence in
    // an entry is replaced.
    for (std::string entry : c.timeline) {
        if (const auto at = entry.find("%r"); at != std::string::npos) entry.replace(at, 2, result());
        expected.push_back(entry);
    }
    EXPECT_EQ(view.timeline, expected);
    EXPECT_FALSE(sourceOpenAtFirstStep);
    // After the run, the descriptor count must be back to what it was before.
    EXPECT_EQ(openDescriptorCount(), before);
}

// A new result takes three steps and an existing one takes two before the question. WithoutAsking
// skips the question, and a refusal still ends with a step.
INSTANTIATE_TEST_SUITE_P(
    Order, RemovalCommandFileSteps,
    ::testing::Values(
        FileStepCase{
            "NewResult", false, OverwriteRule::Ask, {}, {"step", "step", "step", "info: Сформировано 4 строк."}},
        FileStepCase{"ExistingResultYes",
                     true,
                     OverwriteRule::Ask,
                     {Answer::Yes},
                     {"step", "step", "ask: Можно ли затереть существующий итоговый файл %r", "step",
                      "info: Сформировано 4 строк."}},
        FileStepCase{"ExistingResultNo",
                     true,
                     OverwriteRule::Ask,
                     {Answer::No},
                     {"step", "step", "ask: Можно ли затереть существующий итоговый файл %r", "step"}},
        FileStepCase{
            "WithoutAsking", true, OverwriteRule::WithoutAsking, {}, {"step", "step", "info: Сформировано 4 строк."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file step names the folder it may wait on, for the progress dialog and
// the question a close asks while it hangs: the source's for opening it, the
// result's for the existence test and its creation, a relative name's taken
// from the working folder, "." and ".." gone. "%f" stands for the test's folder.
struct StepFolderCase {
    const char* name;
    const char* workIn;  // relative to the test's folder
    const char* source;
    const char* result;
};

class RemovalCommandStepFolders : public RemovalCommand, public ::testing::WithParamInterface<StepFolderCase> {};

TEST_P(RemovalCommandStepFolders, NameTheFolderEachStepWaitsOn) {
    const StepFolderCase& c = GetParam();
    // The source lives in "in" and the result goes to "out", so the expected folders are in, out
    // and out however the paths are spelled.
    std::filesystem::create_directories(folder / "in");
    std::filesystem::create_directories(folder / "out");
    writeFile((folder / "in" / "ddd.txt").string(), sampleSource);
    const auto withFolder = [&](std::string text) {
        if (const auto at = text.find("%f"); at != std::string::npos) text.replace(at, 2, folder.path().string());
        return text;
    };
    // The working folder is changed for the run and restored after it, so relative names resolve
    // inside the test's folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder / c.workIn);
    view.texts[0] = withFolder(c.source);
    view.texts[1] = withFolder(c.result);
    removal::runRemoval(view);
    std::filesystem::current_path(previous);
    // A relative name's folder comes from the working folder as the system
    // tells it, links on the way resolved.
    const std::filesystem::path root =
        std::string(c.source).starts_with("%f") ? folder.path() : std::filesystem::canonical(folder.path());
    const std::string in = (root / "in").string();
    const std::string out = (root / "out").string();
    EXPECT_EQ(view.stepFolders, (std::vector<std::string>{in, out, out}));
    EXPECT_EQ(readFile((folder / "out" / "new.txt").string()), sampleResult);
}

// Absolute names with ".", a relative name through "..", and a bare name used from inside "in"
// must all name the same two folders.
INSTANTIATE_TEST_SUITE_P(Paths, RemovalCommandStepFolders,
                         ::testing::Values(StepFolderCase{"Absolute", ".", "%f/in/ddd.txt", "%f/./out/new.txt"},
                                           StepFolderCase{"RelativeWithFolders", ".", "in/ddd.txt",
                                                          "out/../out/new.txt"},
                                           StepFolderCase{"BareNameAndParent", "in", "ddd.txt", "../out/new.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop asked for while a file step hangs (a dead mount) ends the run once
// the step returns: both files closed, nothing written to the result.
struct StopDuringStepCase {
    const char* name;
    bool resultExists;
    // This is the number of the file step during which the view asks for a stop, counted from 1 in
    // the order the steps run.
    int stopDuring;
};

class RemovalCommandStopDuringStep : public RemovalCommand,
                                     public ::testing::WithParamInterface<StopDuringStepCase> {};

TEST_P(RemovalCommandStopDuringStep, EndsTheRunWithoutWritingTheResult) {
    const StopDuringStepCase& c = GetParam();
    if (c.resultExists) writeFile(result(), "old\r\n");
    view.answers = {Answer::Yes};
    view.stopDuringFileStep = c.stopDuring;
    const int before = openDescriptorCount();
    removal::runRemoval(view);
    // The last message must report the stop and name the result, and the first message must not be
    // the line-count message.
    EXPECT_EQ(view.messages.back(),
              "info: Удаление прервано. В итоговый файл «" + result() + "» ничего не записано.");
    EXPECT_EQ(view.messages.front().rfind("info: Сформировано", 0), std::string::npos);
    // An existing result keeps its bytes; a new one may have been created, but it must be empty.
    if (c.resultExists)
        EXPECT_EQ(readFile(result()), "old\r\n");
    else
        EXPECT_TRUE(!std::filesystem::exists(result()) || readFile(result()).empty());
    EXPECT_EQ(readFile(source()), sampleSource);
    EXPECT_EQ(openDescriptorCount(), before);
    // The filter consumed no bytes, so the stop took effect before any records were read.
    EXPECT_TRUE(view.bytesConsumedSeen.empty()) << "the filter ran";
}

// A stop during step 3 is tried both for a new result and over an existing one, and the existing
// one must stay as it was.
INSTANTIATE_TEST_SUITE_P(
    Steps, RemovalCommandStopDuringStep,
    ::testing::Values(StopDuringStepCase{"OpeningTheSource", false, 1},
                      StopDuringStepCase{"OpeningTheSourceOfAnExistingResult", true, 1},
                      StopDuringStepCase{"TestingTheResult", true, 2},
                      StopDuringStepCase{"CreatingANewResult", false, 3},
                      StopDuringStepCase{"CreatingOverAnExistingResult", true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// "~/" at the start of a field means the home folder, as in a file dialog;
// the question still names the file as typed.
struct HomeFolderCase {
    const char* name;
    bool resultExists;
    std::vector<std::string> messages;
};

class RemovalCommandHomeFolder : public RemovalCommand, public ::testing::WithParamInterface<HomeFolderCase> {
protected:
    void SetUp() override {
        RemovalCommand::SetUp();
        // HOME is saved before it is pointed at the test folder, and TearDown restores it, or
        // unsets it if it was not set.
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        ::setenv("HOME", folder.path().c_str(), 1);
    }
    void TearDown() override {
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> savedHome_;
};

TEST_P(RemovalCommandHomeFolder, TildeSlashIsTheHomeFolder) {
    if (GetParam().resultExists) writeFile(result(), "old\r\n");
    // Both fields start with "~/", so they name ddd.txt and ddd_new.txt in the test folder that
    // HOME now points to.
    view.texts[0] = "~/ddd.txt";
    view.texts[1] = "~/ddd_new.txt";
    view.answers = {Answer::Yes};
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, GetParam().messages);
    EXPECT_EQ(readFile(result()), sampleResult);
}

// The question names "~/ddd_new.txt" as typed, not the expanded path.
INSTANTIATE_TEST_SUITE_P(
    Fields, RemovalCommandHomeFolder,
    ::testing::Values(HomeFolderCase{"NewResult", false, {"info: Сформировано 4 строк."}},
                      HomeFolderCase{"ExistingResult", true,
                                     {"ask: Можно ли затереть существующий итоговый файл ~/ddd_new.txt",
                                      "info: Сформировано 4 строк."}}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// Only a leading "~/": a "~" elsewhere, or a file named "~x", is a name. The
// names are relative, taken from a working folder beside a home folder that
// holds a source of its own, so that a "~" taken for the home folder names
// another file: the home's source, or none.
struct TildeNameCase {
    const char* name;
    const char* source;  // relative to the working folder, as is the result
    const char* result;
};

// Lets GoogleTest print a case by its source name.
void PrintTo(const TildeNameCase& c, std::ostream* out) { *out << c.source; }

class RemovalCommandTildeInAName : public RemovalCommand, public ::testing::WithParamInterface<TildeNameCase> {
protected:
    void SetUp() override {
        RemovalCommand::SetUp();
        // home and work are siblings, and home holds a ddd.txt with different bytes, so a "~"
        // wrongly expanded would read that file and give a different result, or write beside it.
        std::filesystem::create_directories(folder / "home");
        std::filesystem::create_directories(folder / "work");
        writeFile(folder / "home" / "ddd.txt", homeSource);
#ifndef _WIN32
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        ::setenv("HOME", (folder / "home").c_str(), 1);
#endif
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder / "work");
    }
    void TearDown() override {
        std::filesystem::current_path(previousFolder_);
#ifndef _WIN32
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
        else
            ::unsetenv("HOME");
#endif
    }

    const std::string homeSource = "Дом\r\nWP,h,1,2,3,\r\n";

private:
    std::filesystem::path previousFolder_;
    std::optional<std::string> savedHome_;
};

TEST_P(RemovalCommandTildeInAName, IsTakenAsItIs) {
    const TildeNameCase& c = GetParam();
    const std::filesystem::path work = folder / "work";
    std::filesystem::create_directories((work / c.source).parent_path());
    writeFile(work / c.source, sampleSource);
    view.texts[0] = c.source;
    view.texts[1] = c.result;

    // runCatchingFailure returns the failure, if any, together with its description, which
    // explains an unexpected failure in the message.
    const auto [failure, description] = testing_support::runCatchingFailure(view);

    EXPECT_EQ(failure, std::nullopt) << description;
    EXPECT_EQ(view.messages, std::vector<std::string>{"info: Сформировано 4 строк."});
    EXPECT_EQ(readFile(work / c.result), sampleResult);
    EXPECT_EQ(readFile(work / c.source), sampleSource);
    // The home folder is neither read from nor written to.
    EXPECT_EQ(readFile(folder / "home" / "ddd.txt"), homeSource);
    // The home folder must still hold only its own ddd.txt, so no result was created there.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder / "home"), std::filesystem::directory_iterator()), 1);
}

// Each name has a "~" that is not a leading "~/": in the middle, after "./", at the end of a
// folder name, and at the start of a file name.
INSTANTIATE_TEST_SUITE_P(Names, RemovalCommandTildeInAName,
                         ::testing::Values(TildeNameCase{"FolderInTheMiddle", "a/~/ddd.txt", "a/~/ddd_new.txt"},
                                           TildeNameCase{"FolderAfterDot", "./~/ddd.txt", "./~/ddd_new.txt"},
                                           TildeNameCase{"EndOfAFolderName", "a~/ddd.txt", "a~/ddd_new.txt"},
                                           TildeNameCase{"FileNameStart", "~ddd.txt", "~ddd_new.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemovalCommand, MissingSourceFailsBeforeAnyQuestion) {
    writeFile(result(), "old");
    // The result exists, so a question would come if the source were checked after it; none must
    // appear.
    view.texts[0] = (folder / "missing.txt").string();
    try {
        removal::runRemoval(view);
        FAIL() << "no failure raised";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::SourceNotFound);
        // The description must name the missing file.
        EXPECT_NE(texts::failureDescription(failure).find("missing.txt"), std::string::npos);
    }
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(readFile(result()), "old");
}

TEST_F(RemovalCommand, PathsOfSpacesAreNotEmpty) {
    // A field of three spaces is not treated as empty: the run fails with a RunFailure instead of
    // reporting a missing field, and it prints no message.
    view.texts[0] = "   ";
    EXPECT_THROW(removal::runRemoval(view), RunFailure);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(RemovalCommand, RelativePathsAreTakenFromTheCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    view.texts[0] = "ddd.txt";
    view.texts[1] = "ddd_new.txt";
    removal::runRemoval(view);
    std::filesystem::current_path(previous);
    EXPECT_EQ(readFile(result()), sampleResult);
}

TEST_F(RemovalCommand, ResultNamesInTheQuestionExactlyAsTyped) {
    writeFile(result(), "old");
    // The "/./" in the typed path must appear unchanged in the question.
    view.texts[1] = folder.path().string() + "/./ddd_new.txt";
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{question + view.texts[1]});
}

struct ExistsCase {
    const char* name;
    const char* path;  // relative to the folder
    bool exists;
};

class ResultExists : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(ResultExists, CountsRegularFilesAndMatchingPatterns) {
    TempFolder folder;
    // Each case gets the same set of entries: a regular file, a dot file, a folder named like a
    // file, a link to a file, a dangling link, a name with brackets, and two folders, "sub*" and
    // "subA", holding one file each.
    writeFile(folder / "plain.txt", "x");
    writeFile(folder / ".hidden", "x");
    std::filesystem::create_directory(folder / "folder.txt");
    std::filesystem::create_symlink(folder / "plain.txt", folder / "link.txt");
    std::filesystem::create_symlink(folder / "gone", folder / "dangling.txt");
    writeFile(folder / "a[1]x.txt", "x");
    std::filesystem::create_directory(folder / "sub*");
    writeFile(folder / "sub*" / "inner.txt", "x");
    std::filesystem::create_directory(folder / "subA");
    writeFile(folder / "subA" / "other.txt", "x");
    EXPECT_EQ(removal::resultExists(folder / GetParam().path), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ResultExists,
    ::testing::Values(ExistsCase{"RegularFile", "plain.txt", true}, ExistsCase{"DotFile", ".hidden", true},
                      ExistsCase{"Missing", "missing.txt", false}, ExistsCase{"Directory", "folder.txt", false},
                      ExistsCase{"LinkToFile", "link.txt", true}, ExistsCase{"DanglingLink", "dangling.txt", false},
                      ExistsCase{"StarMatchesFile", "pl*.txt", true}, ExistsCase{"QuestionMatchesFile", "plai?.txt", true},
                      ExistsCase{"StarMatchesDotFile", "*hidden", true},
                      ExistsCase{"PatternMatchesOnlyDirectory", "fold*", false},
                      ExistsCase{"PatternMatchesNothing", "*.none", false},
                      // Only * and ? are wildcards; brackets stand for themselves.
                      ExistsCase{"BracketsAreLiteralInAPattern", "a[1]x.tx?", true},
                      ExistsCase{"BracketsAreLiteralWithoutWildcards", "a[1]x.txt", true},
                      ExistsCase{"BracketsAreNoCharacterClass", "a[0-9]x.tx?", false},
                      // Wildcards count in the file name only, not in the folders above it.
                      ExistsCase{"StarInAFolderIsLiteral", "sub*/inner.txt", true},
                      ExistsCase{"StarInAFolderMatchesNoOtherFolder", "sub*/other.txt", false},
                      ExistsCase{"PatternInAFolderNamedWithAStar", "sub*/inn?r.txt", true},
                      ExistsCase{"NoTreeSearch", "*/*/*/*/*/*/*/*/*?", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
