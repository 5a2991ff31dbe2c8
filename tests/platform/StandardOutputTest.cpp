// The small programs with a standard output that cannot be written: run as
// processes of their own with stdout on a full device (a node made here, in
// a folder of the test's own), they end with status 1 and say why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Finished {
    int status = -1;  // exit status, -1 when it did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string err;
};

// Runs `args` with stdout on `out` and stderr collected; `started` is called
// with the process id once it runs.
Finished RunProgram(std::vector<std::string> args, int out, const std::function<void(pid_t)>& started = {})
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Finished result;
    int err[2];
    if (pipe(err) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    if (spawned != 0) {
        close(err[0]);
        return result;
    }
    if (started)
        started(pid);
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            result.err.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    return result;
}

class StandardOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-stdout-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("VESK_PORTS_DIR", (dir + "/ports").c_str(), 1);
        std::filesystem::create_directories(dir + "/ports");
        // The full device's own numbers, on a node of this folder.
        if (mknod((dir + "/full").c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
            const int error = errno;
            if (error == EPERM || error == EACCES)
                GTEST_SKIP() << "no device node can be made here: " << std::strerror(error);
            FAIL() << std::strerror(error);
        }
        full = open((dir + "/full").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0) << std::strerror(errno);
    }

    void TearDown() override
    {
        if (full >= 0)
            close(full);
        unsetenv("VESK_PORTS_DIR");
        std::filesystem::remove_all(dir);
    }

    std::string dir;
    int full = -1;
};

}  // namespace

TEST_F(StandardOutputTest, ProgramsEndWithStatusOneAndTheCauseWhenStandardOutputIsFull)
{
    struct Case {
        const char* program;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"qvx", {QVX_EXE, "--help"}},
        {"vesk-ports", {VESK_PORTS_EXE, "--help"}},
        {"vesk-ports", {VESK_PORTS_EXE, "list"}},
        {"vesk-regsvr", {VESK_REGSVR_EXE, "--version"}},
        {"qvx-sim", {QVX_SIM_EXE, "--version"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Finished r = RunProgram(c.args, full);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string(c.program) + ": standard output: No space left on device\n"),
                  std::string::npos)
            << r.err;
    }
}

// The simulator's line at start goes nowhere; it serves all the same, and
// when stopped takes its entry away before it ends with status 1.
TEST_F(StandardOutputTest, SimulatorStoppedWithAFullStandardOutputRemovesItsEntryAndEndsWithStatusOne)
{
    const std::string entry = dir + "/ports/com9";
    const Finished r = RunProgram({QVX_SIM_EXE, "--com", "9", "--ports-dir", dir + "/ports"}, full, [&](pid_t pid) {
        struct stat st;
        for (int i = 0; i < 3000 && lstat(entry.c_str(), &st) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("qvx-sim: standard output: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(entry)));
}
