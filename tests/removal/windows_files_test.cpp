// Windows' own file semantics, through the removal command: attributes in
// the existence test, sharing, reserved device names, long and Cyrillic
// paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "removal/removal_command.h"
#include "removal/run_failure.h"
#include "removal/system/system.h"
#include "support/command_outcome.h"
#include "support/fake_view.h"
#include "support/other_handle.h"
#include "support/temp_folder.h"

namespace {

using removal::Answer;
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

// SetFileAttributesW replaces the whole attribute set rather than adding to it. ASSERT_TRUE in a
// void helper returns only from this helper, so the calling test goes on after a failed set.
void setAttributes(const fs::path& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes)) << path.string();
}

// The view's text fields hold UTF-8, so paths are turned into the program's own display form
// before being typed into the fake view.
std::string utf8(const fs::path& path) { return removal::system::displayName(path); }

// The test's own reads and writes reach past 260 characters through the
// \\?\ prefix; the program is given the path as a user types it.
fs::path ioPath(const fs::path& path) {
    if (path.native().size() < MAX_PATH - 12 || path.native().starts_with(L"\\\\")) return path;
    return fs::path(L"\\\\?\\" + path.native());
}

// --- The existence test ------------------------------------------------

struct ExistenceCase {
    // Names the generated test, so it must be unique and use only letters, digits or underscores.
    const char* name;
    // Builds the files and folders inside the fresh temporary folder before the check.
    std::function<void(const fs::path& folder)> prepare;
    // It may hold the wildcards * and ?, which the pattern cases below use.
    const char* path;  // UTF-8, relative to the folder
    bool exists;
};

// The fixture carries no state; each case makes its own TempFolder.
class WindowsResultExists : public ::testing::TestWithParam<ExistenceCase> {};

// resultExists must count plain and read-only files only. Hidden files, system files and folders
// never count, and patterns match long names regardless of letter case.
TEST_P(WindowsResultExists, CountsOrdinaryFilesOnly) {
    TempFolder folder;
    GetParam().prepare(folder.path());
    // Converting from UTF-8 keeps the Cyrillic names and patterns intact on their way to the
    // wide-character API.
    EXPECT_EQ(removal::resultExists(folder.path() / removal::system::pathFromUtf8(GetParam().path)), GetParam().exists);
}

// One byte is enough: only the file's presence and attributes matter here.
void plain(const fs::path& file) { writeFile(file, "x"); }
void hidden(const fs::path& file) {
    writeFile(file, "x");
    setAttributes(file, FILE_ATTRIBUTE_HIDDEN);
}
void systemFile(const fs::path& file) {
    writeFile(file, "x");
    setAttributes(file, FILE_ATTRIBUTE_SYSTEM);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, WindowsResultExists,
    ::testing::Values(
        ExistenceCase{"Plain", [](const fs::path& f) { plain(f / "a.txt"); }, "a.txt", true},
        ExistenceCase{"Hidden", [](const fs::path& f) { hidden(f / "a.txt"); }, "a.txt", false},
        ExistenceCase{"System", [](const fs::path& f) { systemFile(f / "a.txt"); }, "a.txt", false},
        ExistenceCase{"HiddenAndSystem",
                      [](const fs::path& f) {
                          hidden(f / "a.txt");
                          // Both flags are passed again because the set replaces the single HIDDEN
                          // flag that hidden() left.
                          setAttributes(f / "a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
                      },
                      "a.txt", false},
        ExistenceCase{"ReadOnlyCounts",
                      [](const fs::path& f) {
                          plain(f / "a.txt");
                          // READONLY replaces the NORMAL state, so the file carries no other flag.
                          setAttributes(f / "a.txt", FILE_ATTRIBUTE_READONLY);
                      },
                      "a.txt", true},
        ExistenceCase{"Folder", [](const fs::path& f) { fs::create_directory(f / "a.txt"); }, "a.txt", false},
        ExistenceCase{"Missing", [](const fs::path&) {}, "a.txt", false},
        ExistenceCase{"CaseDoesNotMatter", [](const fs::path& f) { plain(f / "a.txt"); }, "A.TXT", true},
        ExistenceCase{"StarMatchesOnlyHidden", [](const fs::path& f) { hidden(f / "a.txt"); }, "*.txt", false},
        ExistenceCase{"StarMatchesOnlySystem", [](const fs::path& f) { systemFile(f / "a.txt"); }, "*.txt", false},
        ExistenceCase{"StarSkipsHiddenFindsPlain",
                      [](const fs::path& f) {
                          hidden(f / "a.txt");
                          plain(f / "b.txt");
                      },
                      "*.txt", true},
        ExistenceCase{"PatternIgnoresCase", [](const fs::path& f) { plain(f / L"Итог.txt"); }, "ИТОГ*.TXT", true},
        ExistenceCase{"QuestionMatchesPlain", [](const fs::path& f) { plain(f / "b.txt"); }, "?.txt", true},
        ExistenceCase{"StarMatchesOnlyFolder", [](const fs::path& f) { fs::create_directory(f / "d.txt"); }, "*.txt",
                      false},
        // The long name ends in .text; only its short 8.3 name would end in .TEX.
        ExistenceCase{"ShortNameIsNoMatch", [](const fs::path& f) { plain(f / "longfilename.text"); }, "*.tex", false},
        ExistenceCase{"CyrillicPattern", [](const fs::path& f) { plain(f / L"итоговый.txt"); }, "итог*.txt", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The command ------------------------------------------------------

struct CommandCase {
    const char* name;
    const char* source;  // UTF-8, relative to the folder unless absolute
    const char* result;
    // Runs before the command with the folder; may hold handles for its run.
    std::function<std::function<void()>(const fs::path& folder)> prepare;
    // std::nullopt means the command must succeed and write sampleResult.
    std::optional<FailureKind> failure;
    // This is only searched when a failure is expected; the success cases pass "".
    const char* descriptionHolds;  // a piece of the failure's description
};

// gtest builds a new fixture for each case, so every case gets its own folder.
class WindowsCommand : public ::testing::TestWithParam<CommandCase> {
protected:
    fs::path named(const char* text) const {
        const fs::path path = removal::system::pathFromUtf8(text);
        // Absolute paths and device paths such as \\.\NUL are kept as given. Any other name is
        // joined to the folder, so "CON" becomes folder\CON, which Windows still maps to the
        // device.
        return path.is_absolute() || std::string(text).starts_with("\\\\") ? path : folder.path() / path;
    }

    TempFolder folder;
};

TEST_P(WindowsCommand, KeepsWindowsRules) {
    const CommandCase& test = GetParam();
    const fs::path source = named(test.source);
    const fs::path result = named(test.result);
    // prepare runs before the source is written, so heldByAnother can create ddd.txt itself. The
    // following line then leaves that existing file alone.
    const std::function<void()> release = test.prepare ? test.prepare(folder.path()) : std::function<void()>();
    // The source is written only when its folder exists and the file does not. Both checks go
    // through ioPath, so the long-path case works once prepare has made its folders.
    if (fs::exists(ioPath(source).parent_path()) && !fs::exists(ioPath(source))) writeFile(ioPath(source), sampleSource);

    FakeView view;
    view.texts[0] = utf8(source);
    view.texts[1] = utf8(result);
    // One Yes is queued for any question the command asks during its run.
    view.answers = {Answer::Yes};
    const testing_support::CommandOutcome outcome = runCatchingFailure(view);
    // The release runs only after the command, so the other handle stayed open for the whole run.
    // It also runs before the result is read.
    if (release) release();

    EXPECT_EQ(outcome.failure, test.failure) << outcome.description;
    if (test.failure) {
        EXPECT_NE(outcome.description.find(test.descriptionHolds), std::string::npos) << outcome.description;
    } else {
        EXPECT_EQ(readFile(ioPath(result)), sampleResult);
        EXPECT_EQ(view.messages.back(), "info: Сформировано 4 строк.");
    }
    // The source is compared in failure cases too, but only when it is a regular file. A device
    // name like NUL fails that test and is skipped.
    if (fs::is_regular_file(ioPath(source))) {
        EXPECT_EQ(readFile(ioPath(source)), sampleSource) << "the source changed";
    }
}

// Holds the file as another program would, for the command's run.
std::function<std::function<void()>(const fs::path&)> heldByAnother(const char* name, DWORD access, DWORD sharing) {
    // The handle sits in a shared_ptr so the returned std::function stays copyable. Resetting the
    // pointer closes the handle.
    return [=](const fs::path& folder) -> std::function<void()> {
        const fs::path path = folder / name;
        // Only ddd.txt gets sampleSource, so a held source still has the expected content. Any
        // other held file gets "old".
        if (!fs::exists(path)) writeFile(path, std::string(name) == "ddd.txt" ? sampleSource : "old");
        auto held = std::make_shared<OtherHandle>(path, access, sharing);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a lambda that returns a
        // value.
        EXPECT_TRUE(held->isOpen());
        return [held]() mutable { held.reset(); };
    };
}

// Segments are added until the string reaches 300 bytes. size() counts UTF-8 bytes, and each
// Cyrillic letter takes two. Each segment ends in the length before it was added, so no two
// segments share a name.
std::string longFolder() {
    std::string path = "long";
    while (path.size() < 300) path += "\\папка-с-длинным-именем-" + std::to_string(path.size());
    return path;
}
// Both strings are built at static initialisation, before the case list below in this file. Their
// c_str() pointers stay valid for the program's life.
const std::string longSource = longFolder() + "\\ddd.txt";
const std::string longResult = longFolder() + "\\ddd_new.txt";

// An empty function tells the test at 368 that there is nothing to release.
std::function<void()> nothingHeld() { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Files, WindowsCommand,
    ::testing::Values(
        CommandCase{"CyrillicNames", "исходный файл.txt", "итоговый файл.txt", nullptr, std::nullopt, ""},
        CommandCase{"PathOver260Characters", longSource.c_str(), longResult.c_str(),
                    [](const fs::path& folder) {
                        fs::create_directories(ioPath(folder / removal::system::pathFromUtf8(longFolder())));
                        return nothingHeld();
                    },
                    std::nullopt, ""},
        CommandCase{"ResultHeldWithoutSharing", "ddd.txt", "ddd_new.txt",
                    heldByAnother("ddd_new.txt", GENERIC_READ, 0), FailureKind::ResultNotCreatable, "ddd_new.txt"},
        CommandCase{"ResultHeldForWriting", "ddd.txt", "ddd_new.txt",
                    heldByAnother("ddd_new.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE),
                    FailureKind::ResultNotCreatable, "ddd_new.txt"},
        CommandCase{"SourceHeldForWriting", "ddd.txt", "ddd_new.txt",
                    heldByAnother("ddd.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE),
                    FailureKind::SourceUnreadable, "ddd.txt"},
        CommandCase{"ResultIsTheSourceInOtherLetters", "ddd.txt", "DDD.TXT", nullptr, FailureKind::ResultAlreadyOpen,
                    "тот же файл"},
        CommandCase{"ResultIsAHardLinkToTheSource", "ddd.txt", "link.txt",
                    [](const fs::path& folder) {
                        writeFile(folder / "ddd.txt", sampleSource);
                        // A hard link is a second name for the same file. Writing the result would
                        // therefore overwrite the source, and the command must see that.
                        EXPECT_TRUE(::CreateHardLinkW((folder / "link.txt").c_str(), (folder / "ddd.txt").c_str(),
                                                      nullptr));
                        return nothingHeld();
                    },
                    FailureKind::ResultAlreadyOpen, "тот же файл"},
        CommandCase{"ResultIsAFolder", "ddd.txt", "folder",
                    [](const fs::path& folder) {
                        // Expected to fail with the text "это папка".
                        fs::create_directory(folder / "folder");
                        return nothingHeld();
                    },
                    FailureKind::ResultNotCreatable, "это папка"},
        CommandCase{"ResultNamedCon", "ddd.txt", "CON", nullptr, FailureKind::ResultNotCreatable, "устройство"},
        CommandCase{"ResultNamedNul", "ddd.txt", "NUL", nullptr, FailureKind::ResultNotCreatable, "устройство"},
        CommandCase{"ResultNamedCom1", "ddd.txt", "COM1", nullptr, FailureKind::ResultNotCreatable, "устройство"},
        CommandCase{"ResultNamedLpt1", "ddd.txt", "lpt1", nullptr, FailureKind::ResultNotCreatable, "устройство"},
        CommandCase{"ResultIsADevicePath", "ddd.txt", "\\\\.\\NUL", nullptr, FailureKind::ResultNotCreatable,
                    "устройство"},
        CommandCase{"SourceNamedNul", "NUL", "ddd_new.txt", nullptr, FailureKind::SourceUnreadable, "NUL"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reserved name keeps its meaning with an extension on the Windows that
// reserve it so: whatever this one does, nothing is written.
TEST(WindowsReservedNames, WithAnExtensionWriteNoFile) {
    // One source serves all three names. Each failed or written result is checked on its own.
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    for (const char* name : {"nul.txt", "con.log", "com1.txt"}) {
        FakeView view;
        view.texts[0] = utf8(folder / "ddd.txt");
        view.texts[1] = utf8(folder / name);
        const testing_support::CommandOutcome outcome = runCatchingFailure(view);
        wchar_t full[MAX_PATH]{};
        ::GetFullPathNameW((folder / name).c_str(), MAX_PATH, full, nullptr);
        // GetFullPathNameW shows whether this Windows turns the name with its extension into a
        // device path starting with \\.\. If it does, creation must fail; otherwise an ordinary
        // file must hold the result.
        if (std::wstring_view(full).starts_with(L"\\\\.\\")) {
            EXPECT_EQ(outcome.failure, FailureKind::ResultNotCreatable) << name;
        } else {
            EXPECT_EQ(readFile(folder / name), sampleResult) << name;
        }
    }
}

// Windows' read-only attribute keeps the result from being written.
TEST(WindowsReadOnlyResult, IsNotWritten) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", sampleSource);
    writeFile(folder / "ddd_new.txt", "old");
    setAttributes(folder / "ddd_new.txt", FILE_ATTRIBUTE_READONLY);
    // Opening for writing succeeds only where the system ignores the read-only attribute. The
    // attribute is cleared before skipping so that the file is left deletable.
    if (OtherHandle(folder / "ddd_new.txt", GENERIC_WRITE, FILE_SHARE_READ).isOpen()) {
        setAttributes(folder / "ddd_new.txt", FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets the user write a read-only file (Wine run by root does)";
    }
    FakeView view;
    view.texts[0] = utf8(folder / "ddd.txt");
    view.texts[1] = utf8(folder / "ddd_new.txt");
    // Overwriting without asking takes the command straight to writing the existing result, so no
    // answers need to be queued.
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    const testing_support::CommandOutcome outcome = runCatchingFailure(view);
    EXPECT_EQ(outcome.failure, FailureKind::ResultNotCreatable) << outcome.description;
    // A failed write must leave the old content in place.
    EXPECT_EQ(readFile(folder / "ddd_new.txt"), "old");
    setAttributes(folder / "ddd_new.txt", FILE_ATTRIBUTE_NORMAL);
}

// A result another program holds without sharing it is told as the program
// tells it everywhere, not in the system's terse words.
TEST(WindowsHeldResult, IsTakenByAnotherProgram) {
    // There are two ways of holding the file: reading with no sharing, and writing while sharing
    // both reading and writing. Each gets a fresh folder.
    const struct {
        DWORD access, sharing;
    } holds[] = {{GENERIC_READ, 0}, {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE}};
    for (const auto& hold : holds) {
        TempFolder folder;
        writeFile(folder / "ddd.txt", sampleSource);
        writeFile(folder / "ddd_new.txt", "old");
        // The handle lives until the end of the iteration, so it is open throughout the run.
        OtherHandle held(folder / "ddd_new.txt", hold.access, hold.sharing);
        ASSERT_TRUE(held.isOpen());
        FakeView view;
        view.texts[0] = utf8(folder / "ddd.txt");
        view.texts[1] = utf8(folder / "ddd_new.txt");
        view.overwrite = removal::OverwriteRule::WithoutAsking;
        const testing_support::CommandOutcome outcome = runCatchingFailure(view);
        EXPECT_EQ(outcome.failure, FailureKind::ResultNotCreatable) << outcome.description;
        EXPECT_NE(outcome.description.find("файл занят другой программой"), std::string::npos)
            << hold.access << ": " << outcome.description;
    }
}

// The system's texts come in UTF-8, whatever Windows' language.
TEST(WindowsErrorText, IsUtf8OfTheSystemsMessage) {
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL}) {
        // Windows codes are passed with ErrorKind::Other.
        const std::string text = removal::system::errorText({removal::system::ErrorKind::Other, static_cast<int>(code)});
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("системная ошибка"), std::string::npos) << code << ": " << text;
        // With MB_ERR_INVALID_CHARS the call returns 0 on malformed UTF-8, so a positive count
        // proves the text is valid UTF-8. An empty text would also give 0, but that case is ruled
        // out just above.
        EXPECT_EQ(::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0) > 0,
                  true)
            << code;
        EXPECT_NE(text.back(), '.') << "the description adds its own full stop";
    }
}

}  // namespace
