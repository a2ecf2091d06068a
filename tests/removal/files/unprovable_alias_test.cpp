// The source seen through a FUSE mount, where device and inode prove
// nothing, in the ways that keep its bytes from proving it another file: a
// size that lags behind an append, reads that fail, and (as an ordinary
// user) no read permission, so that the result can only be opened for
// writing. Each must refuse and write nothing: as "might be the source", or,
// where the source changed meanwhile, as a changed source. The
// run is a process of its own, so that the last case can run as an ordinary
// user over a mount that root made for it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_run.h"
#include "removal/system/system.h"
#include "fuse_mount.h"
#include "support/command_outcome.h"
#include "support/temp_folder.h"

namespace {

using removal_tests::ChildOptions;
using removal_tests::ChildRun;
using removal_tests::FuseMount;
using testing_support::readFile;
using testing_support::sampleSource;
using testing_support::TempFolder;
using testing_support::writeFile;

const std::string failingFileSystem = FAILING_SYNC_FILE_SYSTEM;

struct AliasCase {
    const char* name;
    bool asOrdinaryUser;
    // The mount of `real` at `mirror`, as a shell command.
    std::string (*mountCommand)(const std::filesystem::path& real, const std::filesystem::path& mirror);
    const char* program;
    // What another program does while the run waits between creating its
    // result and filtering.
    void (*meanwhile)(const std::filesystem::path& real, const std::filesystem::path& mirror);
    // How the run refuses.
    const char* title;
};

std::string laggingBindfs(const std::filesystem::path& real, const std::filesystem::path& mirror) {
    // Sizes kept for an hour: the mirror's view lags behind any change.
    return "bindfs -o attr_timeout=3600 " + real.string() + " " + mirror.string();
}
std::string unreadableBindfs(const std::filesystem::path& real, const std::filesystem::path& mirror) {
    return "bindfs -o allow_other --perms=a-r " + real.string() + " " + mirror.string();
}
std::string failingReads(const std::filesystem::path& real, const std::filesystem::path& mirror) {
    return "/usr/bin/python3 " + failingFileSystem + " " + mirror.string() + " -o root=" + real.string() + ",fail=read";
}

void nothingMeanwhile(const std::filesystem::path&, const std::filesystem::path&) {}
// Another program appends to the source: the mirror, which the run holds
// open as its result, keeps showing the old size.
void appendToTheSource(const std::filesystem::path& real, const std::filesystem::path&) {
    std::ofstream(real / "ddd.txt", std::ios::app | std::ios::binary) << "WP,9,z,z,z,\r\n";
}

const char* const sameFile = "Итоговый файл совпадает с исходным";

class UnprovableAlias : public ::testing::TestWithParam<AliasCase> {};

TEST_P(UnprovableAlias, IsTakenForTheSourceAndNothingIsWritten) {
    const AliasCase& alias = GetParam();
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    ChildOptions options;
    if (alias.asOrdinaryUser) {
        options.user = removal_tests::ordinaryUser();
        if (options.user.empty()) GTEST_SKIP() << "needs root, to run as an ordinary user";
    }
    TempFolder folder;
    const std::filesystem::path real = folder / "real";
    const std::filesystem::path mirror = folder / "mirror";
    std::filesystem::create_directories(real);
    writeFile(real / "ddd.txt", testing_support::sampleSource);
    if (alias.asOrdinaryUser) {
        ::chmod(folder.path().c_str(), 0755);
        ASSERT_TRUE(removal_tests::shell("chown -R " + options.user + " " + real.string()));
    }
    FuseMount mount(real, mirror, alias.program, alias.mountCommand(real, mirror));
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    options.arguments = {"--pause-before-filter"};

    ChildRun run(real / "ddd.txt", mirror / "ddd.txt", options);
    ASSERT_TRUE(run.waitForPause()) << run.errors();
    alias.meanwhile(real, mirror);
    const std::string sourceBefore = readFile(real / "ddd.txt");
    run.resume();
    run.wait();

    EXPECT_TRUE(run.failed()) << "reported as done";
    EXPECT_NE(run.errors().find(alias.title), std::string::npos) << run.errors();
    EXPECT_EQ(readFile(real / "ddd.txt"), sourceBefore) << "the source was written";
    const std::vector<std::string> names = removal_tests::namesLeftIn(real);
    EXPECT_EQ(names.size(), 1u) << "a file was left beside the source: " << removal_tests::joined(names);
}

INSTANTIATE_TEST_SUITE_P(
    Fuse, UnprovableAlias,
    ::testing::Values(AliasCase{"SizeLagsBehindAnAppend", false, laggingBindfs, "bindfs", appendToTheSource,
                                "Исходный файл не читается"},
                      AliasCase{"ReadsFail", false, failingReads, "/usr/bin/python3", nothingMeanwhile, sameFile},
                      AliasCase{"NoReadPermission", true, unreadableBindfs, "bindfs", nothingMeanwhile, sameFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program that maps a file and reads each of its pages, until it
// goes: the kernel keeps pages that are mapped, whatever it is told to forget.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path) {
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            char answer = 'n';
            const int fd = ::open(path.c_str(), O_RDONLY);
            struct stat status {};
            void* pages = fd < 0 || ::fstat(fd, &status) != 0
                              ? MAP_FAILED
                              : ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (pages != MAP_FAILED) {
                volatile char sum = 0;
                for (off_t at = 0; at < status.st_size; at += 4096) sum = sum + static_cast<const char*>(pages)[at];
                answer = 'y';
            }
            (void)!::write(ready[1], &answer, 1);
            (void)!::read(done[0], &answer, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        char answer = 'n';
        mapped_ = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        child_ = child;
        done_ = done[1];
    }
    ~MappedFile() {
        ::close(done_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool mapped() const { return mapped_; }

private:
    pid_t child_ = -1;
    int done_ = -1;
    bool mapped_ = false;
};

struct CacheCase {
    const char* name;
    bool mappedMeanwhile;
};

class CachedAlias : public ::testing::TestWithParam<CacheCase> {};

// A mirror that keeps the file's bytes cached (bindfs -o kernel_cache)
// still shows bytes that the source has since lost: the comparison must
// read past that cache, or it takes the source for another file and
// replaces it. Pages another program maps stay in the cache whatever the
// run asks.
TEST_P(CachedAlias, IsReadPastItsCacheAndTakenForTheSource) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    TempFolder folder;
    const std::filesystem::path real = folder / "real";
    const std::filesystem::path mirror = folder / "mirror";
    std::filesystem::create_directories(real);
    std::string source = "H\r\n";
    for (int number = 0; number < 2000; ++number) source += "WP," + std::to_string(number) + ",a,b,c,\r\n";
    writeFile(real / "ddd.txt", source);
    FuseMount mount(real, mirror, "bindfs", "bindfs -o kernel_cache " + real.string() + " " + mirror.string());
    if (!mount.mounted()) GTEST_SKIP() << mount.whyNot();
    ASSERT_EQ(readFile(mirror / "ddd.txt"), source);  // now in the mirror's cache
    std::unique_ptr<MappedFile> mapping;
    if (GetParam().mappedMeanwhile) {
        mapping = std::make_unique<MappedFile>(mirror / "ddd.txt");
        ASSERT_TRUE(mapping->mapped());
    }
    source[3] = 'w';  // the same size: nothing tells the cache it is old
    writeFile(real / "ddd.txt", source);

    ChildRun run(real / "ddd.txt", mirror / "ddd.txt", ChildOptions{});
    run.wait();

    EXPECT_TRUE(run.failed()) << "reported as done";
    EXPECT_NE(run.errors().find(sameFile), std::string::npos) << run.errors();
    EXPECT_EQ(readFile(real / "ddd.txt"), source) << "the source was replaced";
}

INSTANTIATE_TEST_SUITE_P(Fuse, CachedAlias,
                         ::testing::Values(CacheCase{"Cached", false}, CacheCase{"MappedByAnotherProgram", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
