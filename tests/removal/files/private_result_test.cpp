// The new result is no one else's until it is the result: another user can
// open nothing of it while the run writes, and it gets exactly the old
// result's permissions at the end (a folder's default ACL neither widens it
// meanwhile nor stays on it), set-ID bits and capabilities included.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "file_test.h"

namespace {

using namespace removal_tests;

constexpr char accessAcl[] = "system.posix_acl_access";
constexpr char defaultAcl[] = "system.posix_acl_default";

// A default ACL, as the kernel keeps it: owner rwx, `user` rw, group r-x,
// mask rwx, others ---.
std::string defaultAclGranting(uid_t user) {
    std::string acl;
    const auto put32 = [&](std::uint32_t value) {
        for (int k = 0; k < 4; ++k) acl += static_cast<char>(value >> (8 * k) & 0xFF);
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        acl += static_cast<char>(tag & 0xFF);
        acl += static_cast<char>(tag >> 8);
        acl += static_cast<char>(permissions & 0xFF);
        acl += static_cast<char>(permissions >> 8);
        put32(id);
    };
    constexpr std::uint32_t none = 0xFFFFFFFF;
    put32(2);
    entry(0x01, 7, none);
    entry(0x02, 6, user);
    entry(0x04, 5, none);
    entry(0x10, 7, none);
    entry(0x20, 0, none);
    return acl;
}

uid_t uidOf(const std::string& user) {
    const passwd* entry = ::getpwnam(user.c_str());
    return entry != nullptr ? entry->pw_uid : 0;
}

std::string attribute(const std::filesystem::path& path, const char* name) {
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? std::string() : std::string(value, static_cast<std::size_t>(got));
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

bool userCanOpen(const std::string& user, const std::filesystem::path& path) {
    return removal_tests::shell("runuser -u " + user + " -- sh -c 'exec < \"" + path.string() + "\"'");
}

// A folder that the ordinary user may enter and write, with a default ACL
// that grants that user every new file, where the file system keeps ACLs.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        user = removal_tests::ordinaryUser();
        if (user.empty()) GTEST_SKIP() << "needs root and an ordinary user";
        ::chmod(folder.path().c_str(), 0777);
        const std::string acl = defaultAclGranting(uidOf(user));
        if (::setxattr(folder.path().c_str(), defaultAcl, acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "no ACLs on the temporary folder's file system";
        writeFile(folder / "ddd.txt", lines.source);
        ::chmod((folder / "ddd.txt").c_str(), 0600);
        result = folder / "ddd_new.txt";
    }

    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(300, 60);
    std::string user;
    TempFolder folder;
    std::filesystem::path result;
};

struct WatchCase {
    const char* name;
    bool oldResult;  // a 0600 old result, else none
};

class ReadAlong : public SharedFolder, public ::testing::WithParamInterface<WatchCase> {};

// The run is stopped at each call that makes or changes a file, the new
// result's permissions among them; each time, the other user tries to open
// every file in the folder but the source and the old result.
TEST_P(ReadAlong, AnotherUserOpensNothingWhileTheRunWrites) {
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once and the call shim are not at hand";
    for (int call = 1;; ++call) {
        ASSERT_LT(call, 300) << "the run never ends";
        std::filesystem::remove(result);
        if (GetParam().oldResult) {
            writeFile(result, "old\r\n");
            ::chmod(result.c_str(), 0600);
        }
        ChildOptions options;
        options.callShim = true;
        options.environment = {{"SHIM_AT", std::to_string(call)},
                               {"SHIM_ACTION", "stop"},
                               {"SHIM_CALLS",
                                "open,openat,write,pwrite64,fchmod,fchown,fsetxattr,fremovexattr,"
                                "ftruncate,linkat,renameat,renameat2,rename"}};
        ChildRun run(folder / "ddd.txt", result, options);
        run.wait();
        if (!run.stopped()) {
            ASSERT_TRUE(run.succeeded()) << run.errors();
            break;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "ddd.txt" || (name == "ddd_new.txt" && GetParam().oldResult)) continue;
            // The result, complete and with its final permissions, about to take its name.
            if (readFile(entry.path()) == lines.result) continue;
            EXPECT_FALSE(userCanOpen(user, entry.path()))
                << "stopped at call " << call << ": " << user << " can open " << name;
        }
        run.continueStopped();
        run.wait();
        ASSERT_TRUE(run.succeeded()) << run.errors();
        if (HasFailure()) break;
    }
    EXPECT_EQ(readFile(result), lines.result);
}

INSTANTIATE_TEST_SUITE_P(Results, ReadAlong,
                         ::testing::Values(WatchCase{"NewResult", false}, WatchCase{"OldResult", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedFolder, AReplacedResultKeepsItsPermissionsAndNoInheritedAcl) {
    writeFile(result, "old\r\n");
    // An old result without an ACL of its own, as one made before the folder's.
    ASSERT_EQ(::removexattr(result.c_str(), accessAcl), 0);
    ::chmod(result.c_str(), 0640);

    const testing_support::CommandOutcome outcome = testing_support::runTicked(folder / "ddd.txt", result);

    ASSERT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(readFile(result), lines.result);
    EXPECT_EQ(modeOf(result), 0640u);
    EXPECT_EQ(attribute(result, accessAcl), "") << "the folder's default ACL was added";
    EXPECT_FALSE(userCanOpen(user, result));
}

TEST_F(SharedFolder, ANewResultGetsWhatANewFileGetsThere) {
    const std::filesystem::path plain = folder / "plain.txt";
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const testing_support::CommandOutcome outcome = testing_support::runTicked(folder / "ddd.txt", result);

    ASSERT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(readFile(result), lines.result);
    EXPECT_EQ(modeOf(result), modeOf(plain));
    EXPECT_EQ(attribute(result, accessAcl), attribute(plain, accessAcl));
    EXPECT_TRUE(userCanOpen(user, result));
}

TEST(NewResultWithoutAcl, GetsTheUmasksPermissions) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", "H\r\n");
    const mode_t mask = ::umask(027);
    const testing_support::CommandOutcome outcome =
        testing_support::runTicked(folder / "ddd.txt", folder / "ddd_new.txt");
    ::umask(mask);
    ASSERT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(modeOf(folder / "ddd_new.txt"), 0640u);
}

// What writing clears and only the commit can give back: set-user-ID and
// set-group-ID bits (writing as an ordinary user clears them) and file
// capabilities (writing clears them even for root).
struct KeptCase {
    const char* name;
    bool asOrdinaryUser;
    mode_t mode;
    const char* capability;  // for setcap, or nullptr
};

class KeptPrivileges : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptPrivileges, SurviveTheReplacement) {
    const std::string user = removal_tests::ordinaryUser();
    if (user.empty()) GTEST_SKIP() << "needs root and an ordinary user";
    if (!removal_tests::childRunsPossible()) GTEST_SKIP() << "run_once is not at hand";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const removal_tests::SourceAndResult lines = removal_tests::withDuplicates(200, 40);
    writeFile(folder / "ddd.txt", lines.source);
    ::chmod((folder / "ddd.txt").c_str(), 0644);
    const std::filesystem::path result = folder / "ddd_new.txt";
    writeFile(result, "old\r\n");
    if (GetParam().asOrdinaryUser) {
        ASSERT_TRUE(removal_tests::shell("chown " + user + ":" + user + " " + result.string()));
    }
    ASSERT_EQ(::chmod(result.c_str(), GetParam().mode), 0);
    if (GetParam().capability != nullptr &&
        !removal_tests::shell(std::string("setcap ") + GetParam().capability + " " + result.string()))
        GTEST_SKIP() << "setcap can't set capabilities here";
    const std::string capabilities = attribute(result, "security.capability");

    ChildOptions options;
    if (GetParam().asOrdinaryUser) options.user = user;
    ChildRun run(folder / "ddd.txt", result, options);
    run.wait();

    ASSERT_TRUE(run.succeeded()) << run.errors();
    EXPECT_EQ(readFile(result), lines.result);
    EXPECT_EQ(modeOf(result), GetParam().mode);
    EXPECT_EQ(attribute(result, "security.capability"), capabilities);
}

INSTANTIATE_TEST_SUITE_P(Privileges, KeptPrivileges,
                         ::testing::Values(KeptCase{"SetUserIdAsItsOwner", true, 04755, nullptr},
                                           KeptCase{"SetGroupIdAsItsOwner", true, 02755, nullptr},
                                           KeptCase{"CapabilitiesAsRoot", false, 0755, "cap_net_raw+ep"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
