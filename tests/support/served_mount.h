#pragma once

// A folder served over FUSE by one of the tests' Python servers
// (tests/window/hanging_mount.py, watched_mount.py), for the window's tests
// of a share that stopped answering or is watched. Plain C++ and POSIX, so
// that any suite can use it; where FUSE can't be had it says why, for the
// test to skip.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

class ServedMount {
public:
    // Serves with `/usr/bin/python3 server arguments…` (Debian's Python,
    // which has python3-fuse) and waits until `shows` is seen through the
    // mount. `releaseNote`, if any, is made before the folder is unmounted:
    // whatever still hangs there is let go.
    ServedMount(const std::string& server, const std::vector<std::string>& arguments, std::filesystem::path mountPoint,
                const std::filesystem::path& shows, std::filesystem::path releaseNote = {})
        : mountPoint_(std::move(mountPoint)), releaseNote_(std::move(releaseNote)) {
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
            whyNot_ = "needs root and /dev/fuse";
            return;
        }
        std::vector<std::string> words{"/usr/bin/python3", server};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            server_ = 0;
            whyNot_ = "the FUSE server can't be started";
            return;
        }
        // Ten seconds at the most: a broken set-up still ends.
        for (int tries = 0; tries < 100; ++tries) {
            if (std::filesystem::exists(shows)) {
                up_ = true;
                return;
            }
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) {
                server_ = 0;
                whyNot_ = "the FUSE folder can't be mounted";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        failed_ = true;
        whyNot_ = "the FUSE folder did not come up";
    }

    ~ServedMount() {
        if (server_ == 0) return;
        if (!releaseNote_.empty()) std::ofstream(releaseNote_).put('\n');
        // Lazily where a thread of the program still holds the folder: never
        // left mounted.
        const std::string mounted = "'" + mountPoint_.string() + "'";
        if (std::system(("umount " + mounted + " 2>/dev/null").c_str()) != 0)
            static_cast<void>(std::system(("umount -l " + mounted + " 2>/dev/null").c_str()));
        for (int tries = 0; tries < 100; ++tries) {
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(server_, SIGKILL);
        ::waitpid(server_, nullptr, 0);
    }

    ServedMount(const ServedMount&) = delete;
    ServedMount& operator=(const ServedMount&) = delete;

    bool up() const { return up_; }
    // Where it isn't up: a reason to skip, or a failure of the set-up.
    const std::string& whyNot() const { return whyNot_; }
    bool failed() const { return failed_; }

private:
    std::filesystem::path mountPoint_;
    std::filesystem::path releaseNote_;
    pid_t server_ = 0;
    bool up_ = false;
    bool failed_ = false;
    std::string whyNot_;
};

// A share that stops answering when the test says so: the folder `root`/data
// served by tests/window/hanging_mount.py at `root`/mounted, its notes in
// `root`/control. `file` (a relative path, its folders made) is put there
// with `bytes` before the share is served, and is seen through it before the
// constructor returns.
class HungShare {
public:
    HungShare(const std::string& server, const std::filesystem::path& root, const std::filesystem::path& file,
              const std::string& bytes = {})
        : data_(root / "data"), mounted_(root / "mounted"), control_(root / "control") {
        std::filesystem::create_directories((data_ / file).parent_path());
        std::filesystem::create_directories(mounted_);
        std::filesystem::create_directories(control_);
        std::ofstream(data_ / file, std::ios::binary) << bytes;
        mount_.emplace(server, std::vector<std::string>{data_.string(), mounted_.string(), control_.string()}, mounted_,
                       mounted_ / file, control_ / "released");
    }

    const ServedMount& mount() const { return *mount_; }
    const std::filesystem::path& mounted() const { return mounted_; }

    // From now on every stat() and open() below the top hangs.
    void stopAnswering() const { note("armed"); }
    // Lets what hangs go (also done when the share is unmounted).
    void answerAgain() const { note("released"); }
    bool answersAgain() const { return std::filesystem::exists(control_ / "released"); }
    // A call has hung there; a hung call has ended.
    bool hasHung() const { return std::filesystem::exists(control_ / "hung"); }
    bool hasLetGo() const { return std::filesystem::exists(control_ / "let go"); }

private:
    void note(const char* name) const { std::ofstream(control_ / name).put('\n'); }

    std::filesystem::path data_, mounted_, control_;
    std::optional<ServedMount> mount_;  // last: unmounted first
};

}  // namespace testing_support
