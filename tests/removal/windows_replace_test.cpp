// How the result takes the old one's place on Windows: what another
// program's hold on it leaves possible, found before the source is read;
// what the old result keeps; names Windows can't give; links; and the
// temporary file, which a killed run doesn't leave behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "removal/removal_command.h"
#include "removal/run_failure.h"
#include "removal/system/system.h"
#include "support/command_outcome.h"
#include "support/fake_view.h"
#include "support/other_handle.h"
#include "support/temp_folder.h"

namespace {

using removal::FailureKind;
using testing_support::FakeView;
using testing_support::OtherHandle;
using testing_support::readFile;
using testing_support::runCatchingFailure;
using testing_support::sampleResult;
using testing_support::sampleSource;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) { return removal::system::displayName(path); }

// The names in a folder, hidden ones too.
std::set<std::wstring> namesIn(const fs::path& folder) {
    std::set<std::wstring> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().native());
    return names;
}

testing_support::CommandOutcome run(const fs::path& source, const fs::path& result) {
    FakeView view;
    view.texts[0] = utf8(source);
    view.texts[1] = utf8(result);
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    return runCatchingFailure(view);
}

// --- Another program's hold on the old result ---------------------------

struct HoldCase {
    const char* name;
    DWORD access;
    DWORD sharing;
    bool written;  // else refused at once as taken, the old result untouched
};

class WindowsResultHeldByAnother : public ::testing::TestWithParam<HoldCase> {};

// A hold that lets the result be replaced, or at least written, lets the run
// through; any other is told before the source is read, not as a result
// left incomplete after it.
TEST_P(WindowsResultHeldByAnother, IsToldBeforeTheSourceIsRead) {
    const HoldCase& hold = GetParam();
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    writeFile(folder / "ddd_new.txt", "old");
    OtherHandle held(folder / "ddd_new.txt", hold.access, hold.sharing);
    ASSERT_TRUE(held.isOpen());
    const testing_support::CommandOutcome outcome = run(folder / "ddd.txt", folder / "ddd_new.txt");
    held.release();
    if (hold.written) {
        EXPECT_EQ(outcome.failure, std::nullopt) << outcome.description;
        EXPECT_EQ(readFile(folder / "ddd_new.txt"), sampleResult);
    } else {
        EXPECT_EQ(outcome.failure, FailureKind::ResultNotCreatable) << outcome.description;
        EXPECT_NE(outcome.description.find("файл занят другой программой"), std::string::npos) << outcome.description;
        EXPECT_EQ(readFile(folder / "ddd_new.txt"), "old");
    }
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::wstring>{L"ddd.txt", L"ddd_new.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    WindowsHolds, WindowsResultHeldByAnother,
    ::testing::Values(
        // Reads it and lets it be removed: the new result takes its place.
        HoldCase{"ReaderSharingEverything", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        // Reads it and lets it be written, but not removed: written in place.
        HoldCase{"ReaderSharingWriting", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        HoldCase{"ReaderSharingReading", GENERIC_READ, FILE_SHARE_READ, false},
        HoldCase{"ReaderSharingNothing", GENERIC_READ, 0, false},
        HoldCase{"Writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What the old result keeps ------------------------------------------

struct KeptCase {
    const char* name;
    // Gives the old result something; false with a reason where this system can't.
    std::function<bool(const fs::path& result, std::string& reason)> give;
    std::function<void(const fs::path& result)> check;
};

class WindowsReplacedResult : public ::testing::TestWithParam<KeptCase> {};

TEST_P(WindowsReplacedResult, KeepsWhatTheOldOneHad) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    writeFile(folder / "ddd_new.txt", "old");
    std::string reason;
    if (!GetParam().give(folder / "ddd_new.txt", reason)) GTEST_SKIP() << reason;
    const testing_support::CommandOutcome outcome = run(folder / "ddd.txt", folder / "ddd_new.txt");
    ASSERT_EQ(outcome.failure, std::nullopt) << outcome.description;
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), sampleResult);
    GetParam().check(folder / "ddd_new.txt");
}

FILETIME creationTimeOf(const fs::path& path) {
    FILETIME created{};
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return created;
    ::GetFileTime(handle, &created, nullptr, nullptr);
    ::CloseHandle(handle);
    return created;
}

// New Year's Day of 2001, as Windows counts.
constexpr FILETIME longAgo{0xD53E8000u, 0x01C07385u};

bool sameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool giveCreationTime(const fs::path& result, std::string& reason) {
    const HANDLE handle =
        ::CreateFileW(result.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::SetFileTime(handle, &longAgo, nullptr, nullptr);
    ::CloseHandle(handle);
    reason = "this system keeps no creation time apart from the time of change";
    return sameTime(creationTimeOf(result), longAgo);
}

const fs::path streamName = L":udalenie-test";

bool giveStream(const fs::path& result, std::string& reason) {
    writeFile(result.native() + streamName.native(), "stream");
    // Without streams the name is just another file's in the folder, beside
    // the source and the result.
    reason = "this system has no alternate data streams";
    return namesIn(result.parent_path()).size() == 2;
}

INSTANTIATE_TEST_SUITE_P(
    WindowsKept, WindowsReplacedResult,
    ::testing::Values(
        KeptCase{"CreationTime", giveCreationTime,
                 [](const fs::path& result) { EXPECT_TRUE(sameTime(creationTimeOf(result), longAgo)); }},
        KeptCase{"AlternateStream", giveStream,
                 [](const fs::path& result) { EXPECT_EQ(readFile(result.native() + streamName.native()), "stream"); }},
        KeptCase{"HiddenMark",
                 [](const fs::path& result, std::string&) {
                     return ::SetFileAttributesW(result.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
                 },
                 [](const fs::path& result) {
                     EXPECT_NE(::GetFileAttributesW(result.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
                 }},
        // The temporary file's own marks never reach the result.
        KeptCase{"NoMarks", [](const fs::path&, std::string&) { return true; },
                 [](const fs::path& result) {
                     EXPECT_EQ(
                         ::GetFileAttributesW(result.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A result made anew carries none of the temporary file's marks either.
TEST(WindowsNewResult, IsNeitherHiddenNorTemporary) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    const testing_support::CommandOutcome outcome = run(folder / "ddd.txt", folder / "ddd_new.txt");
    ASSERT_EQ(outcome.failure, std::nullopt) << outcome.description;
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), sampleResult);
    EXPECT_EQ(
        ::GetFileAttributesW((folder / "ddd_new.txt").c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY),
        0u);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::wstring>{L"ddd.txt", L"ddd_new.txt"}));
}

// --- Names Windows can't give ------------------------------------------

struct NameCase {
    const char* name;
    const wchar_t* result;
    const char* reason;
};

class WindowsResultName : public ::testing::TestWithParam<NameCase> {};

// Windows would drop the last spaces and dots and write another file (or
// none): refused before anything is read, the file of the shorter name
// untouched, and no question asked about that file, which the name is not.
TEST_P(WindowsResultName, EndingInASpaceOrADotIsRefused) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    writeFile(folder / "ddd_new.txt", "old");
    FakeView view;
    view.texts[0] = utf8(folder / "ddd.txt");
    view.texts[1] = utf8(folder.path() / GetParam().result);
    view.answers = {removal::Answer::Yes};
    const testing_support::CommandOutcome outcome = runCatchingFailure(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{});
    EXPECT_EQ(outcome.failure, FailureKind::ResultNotCreatable) << outcome.description;
    EXPECT_NE(outcome.description.find(GetParam().reason), std::string::npos) << outcome.description;
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), "old");
    EXPECT_EQ(readFile(folder / "ddd.txt"), sampleSource);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::wstring>{L"ddd.txt", L"ddd_new.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    WindowsNames, WindowsResultName,
    ::testing::Values(NameCase{"SpacesOnly", L"   ", "имя состоит из одних пробелов"},
                      NameCase{"EndingInASpace", L"ddd_new.txt ", "имя оканчивается пробелом или точкой"},
                      NameCase{"EndingInADot", L"ddd_new.txt.", "имя оканчивается пробелом или точкой"},
                      NameCase{"EndingInDotsAndSpaces", L"ddd_new.txt. .", "имя оканчивается пробелом или точкой"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Symbolic links -----------------------------------------------------

// Wine's own door to the Unix side, where it makes no links of Windows'.
using UnixSpawn = LONG(CDECL*)(char* const argv[], int wait);
using UnixName = char*(CDECL*)(const wchar_t* name);

// A symbolic link at `link` to `target` (as written: relative or not);
// false where this system makes none.
bool makeLink(const fs::path& link, const fs::path& target, bool relative) {
    const fs::path written = relative ? target.filename() : target;
    if (::CreateSymbolicLinkW(link.c_str(), written.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const auto spawn = reinterpret_cast<UnixSpawn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (spawn == nullptr || unixName == nullptr) return false;
    char* const unixLink = unixName(link.c_str());
    char* const unixTarget = relative ? nullptr : unixName(target.c_str());
    std::string relativeTarget = utf8(target.filename());
    char* argv[] = {const_cast<char*>("ln"), const_cast<char*>("-s"), relative ? relativeTarget.data() : unixTarget,
                    unixLink, nullptr};
    const bool made = unixLink != nullptr && argv[2] != nullptr && spawn(argv, 1) == 0;
    ::HeapFree(::GetProcessHeap(), 0, unixLink);
    if (unixTarget != nullptr) ::HeapFree(::GetProcessHeap(), 0, unixTarget);
    return made && ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The link goes before the folder: the folder's removal can't see through
// a Unix link whose target went before it, and never ends.
struct LinkRemovedFirst {
    fs::path link;
    ~LinkRemovedFirst() { ::DeleteFileW(link.c_str()); }
};

struct LinkCase {
    const char* name;
    bool relative;
};

class WindowsResultLink : public ::testing::TestWithParam<LinkCase> {};

// The link stays, and the file it leads to gets the lines.
TEST_P(WindowsResultLink, ReplacesTheTarget) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    writeFile(folder / "target.txt", "old");
    if (!makeLink(folder / "link.txt", folder / "target.txt", GetParam().relative))
        GTEST_SKIP() << "this system makes no symbolic links";
    const LinkRemovedFirst removed{folder / "link.txt"};
    const testing_support::CommandOutcome outcome = run(folder / "ddd.txt", folder / "link.txt");
    ASSERT_EQ(outcome.failure, std::nullopt) << outcome.description;
    EXPECT_EQ(readFile(folder / "target.txt"), sampleResult);
    EXPECT_EQ(readFile(folder / "link.txt"), sampleResult);
    // Still a link: the name leads to the target's file.
    fs::path reached;
    EXPECT_FALSE(removal::system::current().finalTarget(folder / "link.txt", reached));
    EXPECT_EQ(removal::system::comparableName(reached.filename().native()), L"TARGET.TXT");
}

INSTANTIATE_TEST_SUITE_P(WindowsLinks, WindowsResultLink,
                         ::testing::Values(LinkCase{"Absolute", false}, LinkCase{"Relative", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The temporary file -------------------------------------------------

constexpr wchar_t killedRunFolder[] = L"UDALENIE_KILLED_RUN_FOLDER";

// Run by the case below in a process of its own: starts a result's
// temporary file and dies without a word, as a killed run does.
TEST(WindowsKilledRun, DISABLED_StartsATemporaryFileAndDies) {
    wchar_t folder[MAX_PATH]{};
    ASSERT_GT(::GetEnvironmentVariableW(killedRunFolder, folder, MAX_PATH), 0u);
    removal::system::Place place;
    removal::system::RefusedLink refused;
    ASSERT_FALSE(removal::system::current().openPlace(fs::path(folder) / "ddd_new.txt", place, refused));
    removal::system::File file;
    fs::path name;
    ASSERT_FALSE(removal::system::current().createPrivateFile(place, file, name));
    std::size_t written = 0;
    ASSERT_FALSE(removal::system::current().writeAll(file, "WP,1,a,b,c\r\n", 12, written));
    const DWORD attributes = ::GetFileAttributesW((place.folderPath / name).c_str());
    ::TerminateProcess(::GetCurrentProcess(), (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? 3 : 4);
}

// Nothing of a killed run's temporary file is left, and while it lived it
// was hidden.
TEST(WindowsKilledRun, LeavesNoTemporaryFile) {
    TempFolder folder;
    writeFile(folder / "ddd_new.txt", "old");
    wchar_t program[MAX_PATH]{};
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_also_run_disabled_tests "
                           L"--gtest_filter=WindowsKilledRun.DISABLED_StartsATemporaryFileAndDies";
    ASSERT_TRUE(::SetEnvironmentVariableW(killedRunFolder, folder.path().c_str()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    ::SetEnvironmentVariableW(killedRunFolder, nullptr);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(code, 3u) << "4: the temporary file was not hidden; else the helper failed before the kill";
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::wstring>{L"ddd_new.txt"}));
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), "old");
}

}  // namespace
