#pragma once

// A folder seen through a FUSE mount, for the tests of file systems where
// device and inode prove nothing. Tests that use one skip where FUSE can't be
// mounted (no /dev/fuse, no permission, the program missing).

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace removal_tests {

inline bool commandWorks(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class FuseMount {
public:
    FuseMount(const std::filesystem::path& real, const std::filesystem::path& mountPoint, const std::string& program,
              const std::string& command)
        : mountPoint_(mountPoint) {
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            whyNot_ = "no /dev/fuse";
            return;
        }
        if (!commandWorks("command -v " + program)) {
            whyNot_ = program + " is not installed";
            return;
        }
        std::filesystem::create_directories(real);
        std::filesystem::create_directories(mountPoint);
        if (!commandWorks(command)) {
            whyNot_ = "a FUSE mount is not possible here";
            return;
        }
        mounted_ = true;
    }
    ~FuseMount() {
        if (mounted_) {
            EXPECT_TRUE(commandWorks("fusermount -u " + mountPoint_.string()));
        }
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }

private:
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string whyNot_;
};

// The names in a folder behind a FUSE mount, as a run left them. A file
// removed while still open stays there as ".fuse_hidden…" until the mount's
// program hears of the last close, which comes after the run has ended: it
// is gone already, and not counted.
inline std::vector<std::string> namesLeftIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".fuse_hidden")) names.push_back(name);
    }
    return names;
}

inline std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace removal_tests
