#include "child_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace removal_tests {

namespace {

// The built tools, or where the suite run as an ordinary user was given
// copies it can reach (run_unprivileged.sh): the build folder may sit under
// a home folder closed to others.
std::filesystem::path toolPath(const char* variable, const char* built) {
    const char* given = std::getenv(variable);
    return given != nullptr && *given != '\0' ? std::filesystem::path(given) : std::filesystem::path(built);
}

const std::filesystem::path runOnceProgram = toolPath("DUPLICATES_RUN_ONCE", RUN_ONCE_PROGRAM);
const std::filesystem::path callShimLibrary = toolPath("DUPLICATES_CALL_SHIM", CALL_SHIM_LIBRARY);
constexpr const char* testUser = "udalenie-tester";

// Copies of the tools that any user may run: the build folder may sit under
// a folder closed to others. Their folder is this process's own, made afresh
// and writable by no one else: no other user can put a program of theirs in
// a copy's place, and no other test run on the machine overwrites a copy
// while it runs.
class PublicTools {
public:
    PublicTools() = default;
    PublicTools(const PublicTools&) = delete;
    PublicTools& operator=(const PublicTools&) = delete;
    ~PublicTools() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path copyOf(const std::filesystem::path& tool) {
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "duplicates-test-tools-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder for the tools' copies");
            folder_ = pattern;
            ::chmod(folder_.c_str(), 0755);
        }
        const std::filesystem::path copy = folder_ / tool.filename();
        if (!std::filesystem::exists(copy)) {
            std::filesystem::copy_file(tool, copy);
            ::chmod(copy.c_str(), 0755);
        }
        return copy;
    }

private:
    std::filesystem::path folder_;
};

std::filesystem::path publicCopy(const std::filesystem::path& tool) {
    static PublicTools tools;
    return tools.copyOf(tool);
}

}  // namespace

bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool childRunsPossible() {
    return ::access(runOnceProgram.c_str(), X_OK) == 0 && ::access(callShimLibrary.c_str(), R_OK) == 0;
}

std::string ordinaryUser() {
    if (::geteuid() != 0) return {};
    if (shell(std::string("id -u ") + testUser)) return testUser;
    // The unprivileged suite, running beside this one, may make it first.
    (void)shell(std::string("useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin ") +
                testUser);
    return shell(std::string("id -u ") + testUser) ? testUser : std::string();
}

ChildRun::ChildRun(const std::filesystem::path& source, const std::filesystem::path& result,
                   const ChildOptions& options) {
    std::filesystem::path program = runOnceProgram;
    std::filesystem::path shim = callShimLibrary;
    if (!options.user.empty()) {
        program = publicCopy(program);
        shim = publicCopy(shim);
    }
    std::vector<std::string> command;
    if (!options.user.empty()) command = {"/usr/sbin/runuser", "-u", options.user, "--"};
    command.push_back("/usr/bin/env");
    for (const auto& [name, value] : options.environment) command.push_back(name + "=" + value);
    if (options.callShim) {
        // Under AddressSanitizer the shim comes before its runtime: allowed.
        command.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        command.push_back("LD_PRELOAD=" + shim.string());
    }
    command.push_back(program.string());
    command.push_back(source.string());
    command.push_back(result.string());
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());

    // A run that ended already is told to go on into a closed pipe.
    std::signal(SIGPIPE, SIG_IGN);
    char errorsPattern[] = "/tmp/duplicates-child-XXXXXX";
    const int errors = ::mkstemp(errorsPattern);
    if (errors < 0) throw std::runtime_error("mkstemp failed");
    errorsFile_ = errorsPattern;
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(errors, 2);
        std::vector<char*> argv;
        for (std::string& part : command) argv.push_back(part.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errors);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

ChildRun::~ChildRun() {
    if (pid_ > 0 && !exited_ && !killed_) {
        if (runPid_ > 0) ::kill(runPid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::kill(pid_, SIGCONT);
        ::waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    std::error_code ignored;
    std::filesystem::remove(errorsFile_, ignored);
}

bool ChildRun::waitForPause() {
    std::string line;
    char byte;
    while (::read(output_, &byte, 1) == 1) {
        if (byte != '\n') {
            line += byte;
            continue;
        }
        if (line.rfind("paused", 0) == 0) {
            const std::size_t at = line.rfind("(pid ");
            if (at != std::string::npos) runPid_ = static_cast<pid_t>(std::atol(line.c_str() + at + 5));
            return true;
        }
        line.clear();
    }
    return false;
}

void ChildRun::resume() {
    const char line = '\n';
    (void)::write(input_, &line, 1);
}

void ChildRun::stopAtPause() {
    const char line[] = "stop\n";
    (void)::write(input_, line, sizeof line - 1);
}

void ChildRun::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    stopped_ = WIFSTOPPED(status);
    if (WIFEXITED(status)) {
        exited_ = true;
        code_ = WEXITSTATUS(status);
        // runuser tells a killed child by its exit code.
        if (code_ == 128 + SIGKILL) {
            exited_ = false;
            killed_ = true;
        }
    }
    if (WIFSIGNALED(status)) killed_ = true;
}

void ChildRun::continueStopped() {
    stopped_ = false;
    ::kill(pid_, SIGCONT);
}

// The run itself too: killing runuser alone would leave its child running.
void ChildRun::kill() {
    if (runPid_ > 0) ::kill(runPid_, SIGKILL);
    ::kill(pid_, SIGKILL);
}

std::string ChildRun::errors() const {
    std::ifstream in(errorsFile_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace removal_tests
