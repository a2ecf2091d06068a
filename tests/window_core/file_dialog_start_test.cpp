// Where a path field's file dialog opens: the folder of the typed path, its
// name selected, or the working folder where that folder isn't there or
// doesn't answer; the folder looked at off the window's thread, never
// waited on past the patience.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fake_port.h"
#include "removal/system/system.h"
#include "support/temp_folder.h"
#include "window_core/file_dialog_start.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;
using testing_support::writeFile;

std::string utf8(const std::filesystem::path& path) { return removal::system::displayName(path); }

// Works in a folder of its own, with a file and a subfolder in it.
class FileDialogStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "sub");
        writeFile(folder / "ddd.txt", "");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path working() const { return removal::system::currentFolder(); }

    TempFolder folder;

private:
    std::filesystem::path previous_;
};

struct StartCase {
    const char* name;
    const char* typed;     // "%f" stands for the test's folder
    const char* folder;    // relative to the test's folder; "" for the working folder itself
    const char* selected;  // empty: none
    bool textFilesFirst;
};

class FileDialogStarts : public FileDialogStartTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FileDialogStarts, InTheTypedFolderWhereItIsThere) {
    const StartCase& c = GetParam();
    std::string typed = c.typed;
    if (const auto at = typed.find("%f"); at != std::string::npos) typed.replace(at, 2, utf8(folder.path()));
    const window_core::FileDialogStart start = window_core::fileDialogStart(typed, window_core::folderIsThere, 10s);
    const std::filesystem::path expected = std::string(c.folder).empty() ? working() : working() / c.folder;
    EXPECT_EQ(std::filesystem::weakly_canonical(start.folder), std::filesystem::weakly_canonical(expected));
    EXPECT_EQ(start.selectedName, std::filesystem::path(c.selected));
    EXPECT_EQ(start.textFilesFirst, c.textFilesFirst);
}

INSTANTIATE_TEST_SUITE_P(Fields, FileDialogStarts,
                         ::testing::Values(StartCase{"Empty", "", "", "", true},
                                           StartCase{"ANameAlone", "ddd.txt", "", "ddd.txt", true},
                                           StartCase{"ANewNameInASubfolder", "sub/new.TXT", "sub", "new.TXT", true},
                                           StartCase{"AbsoluteNotText", "%f/sub/data.csv", "sub", "data.csv", false},
                                           StartCase{"AFolderThatIsntThere", "missing/ddd.txt", "", "", true},
                                           StartCase{"AFileAsTheFolder", "ddd.txt/x.csv", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A look that never answers until the test lets it: a share that stopped
// answering. Shared with the look's thread, which may outlive the test.
struct HangingLook {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
    bool looked = false;
    std::thread::id lookedFrom;

    void release() {
        std::lock_guard lock(mutex);
        free = true;
        released.notify_all();
    }
};

window_core::FolderLook hangingLook(const std::shared_ptr<HangingLook>& hang) {
    return [hang](const std::filesystem::path&, const std::filesystem::path&) {
        std::unique_lock lock(hang->mutex);
        hang->looked = true;
        hang->lookedFrom = std::this_thread::get_id();
        // Thirty seconds at the most: a window that waits for it still ends
        // the test, and fails it.
        hang->released.wait_for(lock, std::chrono::seconds(30), [&] { return hang->free; });
        hang->free = true;
        return true;
    };
}

// Ctrl+O on a field naming a file on a share that stopped answering: the
// dialog opens in the working folder once the patience is over, while the
// look still hangs on its own thread. (The deadline only says it doesn't
// hang: the patience is half a second.)
TEST_F(FileDialogStartTest, AHungFolderOpensTheDialogInTheWorkingFolder) {
    window_core_tests::FakePort port;
    window_core::Presenter presenter(port);
    const auto hang = std::make_shared<HangingLook>();
    presenter.setFolderLook(hangingLook(hang), window_core::patienceWithTheTypedFolder);
    port.paths[1] = utf8(folder / "sub" / "ddd_new.txt");
    const auto started = std::chrono::steady_clock::now();
    presenter.chooseFile(removal::PathRole::Result);
    const auto took = std::chrono::steady_clock::now() - started;
    {
        std::lock_guard lock(hang->mutex);
        EXPECT_TRUE(hang->looked);
        EXPECT_NE(hang->lookedFrom, std::this_thread::get_id()) << "looked at on the window's thread";
        EXPECT_FALSE(hang->free);
    }
    hang->release();
    EXPECT_EQ(port.shown, std::vector<std::string>{"file dialog: result"});
    EXPECT_EQ(port.fileDialog.folder, working());
    EXPECT_TRUE(port.fileDialog.selectedName.empty());
    EXPECT_LT(took, 20s);
}

// The same field on a folder that answers: the dialog opens there.
TEST_F(FileDialogStartTest, AnAnsweringFolderOpensTheDialogThere) {
    window_core_tests::FakePort port;
    window_core::Presenter presenter(port);
    port.paths[0] = utf8(folder / "sub" / "ddd.txt");
    presenter.chooseFile(removal::PathRole::Source);
    EXPECT_EQ(port.shown, std::vector<std::string>{"file dialog: source"});
    EXPECT_EQ(std::filesystem::weakly_canonical(port.fileDialog.folder),
              std::filesystem::weakly_canonical(folder / "sub"));
    EXPECT_EQ(port.fileDialog.selectedName, std::filesystem::path("ddd.txt"));
}

// The dialog's remembered folders (its last folder, history, places) are
// looked at with the typed one, off the window's thread and within the same
// patience: one on a share that stopped answering is left out of this
// opening, those that answer stay (a missing one answers too), and the
// typed folder still counts.
TEST_F(FileDialogStartTest, RememberedFoldersThatDontAnswerAreLeftOut) {
    window_core_tests::FakePort port;
    window_core::Presenter presenter(port);
    const auto hang = std::make_shared<HangingLook>();
    const std::filesystem::path share = "/mnt/share/exports";
    const window_core::FolderLook hanging = hangingLook(hang);
    presenter.setFolderLook(
        [hanging, share](const std::filesystem::path& folder, const std::filesystem::path& file) {
            return folder == share ? hanging(folder, file) : window_core::folderIsThere(folder, file);
        },
        window_core::patienceWithTheTypedFolder);
    port.remembered = {folder / "sub", share, folder / "gone"};
    port.paths[0] = utf8(folder / "sub" / "ddd.txt");
    const auto started = std::chrono::steady_clock::now();
    presenter.chooseFile(removal::PathRole::Source);
    const auto took = std::chrono::steady_clock::now() - started;
    {
        std::lock_guard lock(hang->mutex);
        EXPECT_TRUE(hang->looked);
        EXPECT_NE(hang->lookedFrom, std::this_thread::get_id()) << "looked at on the window's thread";
    }
    hang->release();
    EXPECT_EQ(port.fileDialog.silentFolders, std::vector<std::filesystem::path>{share});
    EXPECT_EQ(std::filesystem::weakly_canonical(port.fileDialog.folder),
              std::filesystem::weakly_canonical(folder / "sub"));
    EXPECT_EQ(port.fileDialog.selectedName, std::filesystem::path("ddd.txt"));
    EXPECT_LT(took, 20s);
}

// Folders that all answer are all kept.
TEST_F(FileDialogStartTest, RememberedFoldersThatAnswerStay) {
    window_core_tests::FakePort port;
    window_core::Presenter presenter(port);
    port.remembered = {folder / "sub", folder.path()};
    port.paths[1].clear();
    presenter.chooseFile(removal::PathRole::Result);
    EXPECT_TRUE(port.fileDialog.silentFolders.empty());
    EXPECT_EQ(port.fileDialog.folder, working());
}

}  // namespace
