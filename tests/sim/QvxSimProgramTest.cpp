// The qvx-sim program, run as a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/ChildProcess.h"
#include "tests/sim/SimClient.h"

using namespace simtest;

namespace {

// Runs the simulator for the length of one scope with its output thrown away. A `pid_` above 0
// means a process that was started and not yet reaped, and both `Wait` and the destructor go by
// that.
class Child {
public:
    // `argv` holds pointers into the strings of `args`, so the program's name has to be inserted
    // before they are collected; a later insertion would move the strings. The list ends with a
    // null pointer because `posix_spawn` finds its end that way.
    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), QVX_SIM_EXE);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // `posix_spawn` returns an error number and leaves no usable pid on failure. Storing -1
        // makes `Wait` return -1 and the destructor do nothing.
        if (posix_spawn(&pid_, QVX_SIM_EXE, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // A failed ASSERT leaves the test body early, possibly with the simulator still serving.
    // SIGKILL cannot be caught, so the `Wait` that follows ends and reaps the process.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    // Exit status, or -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        // Once reaped, the number may be given to another process. Forgetting it keeps the
        // destructor from killing that one, and makes a second `Wait` return -1.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Polls 500 times at 10 ms, so it gives up after about 5 seconds. `lstat` looks at the link
// itself, so a link whose target does not exist still counts as present.
bool WaitForEntry(const std::string& path, bool present) {
    for (int i = 0; i < 500; ++i) {
        struct stat st;
        if ((lstat(path.c_str(), &st) == 0) == present) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(simProgram, ServesOnTheEntryUntilTerminated) {
    // `mkdtemp` writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qvx-sim-prog-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string entry = dir + "/com9";
    {
        // Both spellings of a value, and a value in hex.
        Child child({"--com=9", "--ports-dir", dir, "--device-type=0x39", "--fault", "0x68:error:3:1"});
        // The test must stop here if the spawn failed: `kill` with a pid of -1 signals every
        // process the user may signal.
        ASSERT_GT(child.Pid(), 0);
        ASSERT_TRUE(WaitForEntry(entry, true));
        Port port(entry);
        ASSERT_TRUE(port.IsOpen());
        // The value travels high byte first. The request is 03 00 61 9C and the expected reply 05
        // 00 61 00 39 61, where the last byte brings the sum of the frame to 0 modulo 256.
        EXPECT_EQ(port.Transact(ReadRequest(0x0061)), ReadReply(0x0061, {0x00, 0x39}));
        // The fault `0x68:error:3:1` is used up by one request: the first read gets error code 3,
        // the second the normal reply.
        EXPECT_EQ(port.Transact(ReadRequest(0x0068)), ErrorReply(0x0068, 3));
        EXPECT_EQ(port.Transact(ReadRequest(0x0068)), ReadReply(0x0068, {0x01, 0x02}));
        kill(child.Pid(), SIGTERM);
        // Status 0 shows that the program handled SIGTERM and left by itself; a process ended by
        // the signal would give -1 here.
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_TRUE(WaitForEntry(entry, false));
    }
    std::filesystem::remove_all(dir);
}

TEST(simProgram, RejectsBadArguments) {
    // Each row must end in status 2. The last one names point 0x10000, one more than 16 bits can
    // hold.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--com"},
        {"--com", "x"},
        {"--com", "0"},
        {"--com", "1", "--pace", "-5"},
        {"--com", "1", "--bogus"},
        {"--com", "1", "--fault", "0x61"},
        {"--com", "1", "--fault", "0x61:bogus"},
        {"--com", "1", "--fault", "0x61:error"},
        {"--com", "1", "--fault", "0x61:silence:4"},
        {"--com", "1", "--fault", "0x10000:silence"},
    };
    for (const auto& args : bad) {
        Child child(args);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        // `Wait` has no time limit, so this relies on a refused command line ending the program
        // without a signal.
        EXPECT_EQ(child.Wait(), 2) << joined;
    }
    Child help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
}

// Each usage error names the word that was wrong; counts and times are
// decimal only, while point numbers and values may be written in hex.
TEST(simProgram, UsageErrorsNameTheWrongWord) {
    const ChildOptions options{EnvironmentWithout({}), std::nullopt, ""};
    // `told` is the beginning of the expected output, not all of it, so some rows stop before the
    // range is named.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string told;
    } cases[] = {
        {{"-V"}, 0, std::string("qvx-sim ") + QVX_VERSION + "\n"},
        {{"-h"}, 0, "usage: qvx-sim --com N [options]\n"},
        {{"--com", "3x"}, 2, "qvx-sim: --com: '3x' is not a number from 0 to 255\n"},
        {{"--com=0x10"}, 2, "qvx-sim: --com: '0x10' is not a number from 0 to 255\n"},
        {{"--com", "1", "--latency", "0x10"}, 2, "qvx-sim: --latency: '0x10' is not a number from 0 to 3600000\n"},
        {{"--com", "1", "--pace", "inf"}, 2, "qvx-sim: --pace: 'inf' is not a number from 0 to 10000000\n"},
        {{"--com", "1", "--pace", "99999999999999999999999"}, 2, "qvx-sim: --pace: '99999999999999999999999' is not"},
        {{"--com", "1", "--fault", "0x61:delay:1e3"}, 2, "qvx-sim: --fault delay: '1e3' is not a number"},
        {{"--com", "1", "--fault", "0x61:error:0x1z"}, 2, "qvx-sim: --fault code: '0x1z' is not a number"},
        {{"--com"}, 2, "qvx-sim: --com needs a value\n"},
        {{"--com", "1", "--bogus"}, 2, "qvx-sim: unknown argument '--bogus'\n"},
        {{"--com", "1", "--rep"}, 2, "qvx-sim: unknown argument '--rep'\n"},
        {{"--com", "1", "--verbose=2"}, 2, "qvx-sim: --verbose takes no value\n"},
        {{"--com", "1", "--", "--verbose"}, 2, "qvx-sim: unknown argument '--verbose'\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), QVX_SIM_EXE);
        const ChildResult r = RunChild(argv, options);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        // `rfind` with position 0 can match only at the very start, which makes this a prefix
        // test.
        EXPECT_EQ(r.output.rfind(c.told, 0), 0u) << r.output;
        if (c.status == 2) {
            EXPECT_NE(r.output.find("(try qvx-sim --help)"), std::string::npos) << r.output;
        }
    }
}

// COM N mapped by the user to an adapter: refused without --replace and the
// mapping untouched; with it, the simulator stands in and puts the mapping
// back when stopped by either signal. A simulator's leftover is replaced.
TEST(simProgram, LeavesTheUsersMappingUnlessToldToReplaceIt) {
    char tmpl[] = "/tmp/qvx-sim-mapped-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string entry = dir + "/com4";
    // The adapter need not exist. The checks read the text of the link and never open its target.
    const std::string adapter = "/dev/serial/by-id/usb-Adapter_X1-if00-port0";
    std::filesystem::create_symlink(adapter, entry);
    const ChildOptions options{EnvironmentWithout({}), std::nullopt, ""};

    const ChildResult refused = RunChild({QVX_SIM_EXE, "--com", "4", "--ports-dir", dir}, options);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("qvx-sim: COM4 is mapped to " + adapter + " (" + entry +
                                  "); not replacing it: give --replace"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(std::filesystem::read_symlink(entry).string(), adapter);

    // The second round starts from the mapping that the first one put back, so a faulty restore
    // after SIGINT would also show in the SIGTERM round.
    for (int sig : {SIGINT, SIGTERM}) {
        ChildProcess sim({QVX_SIM_EXE, "--com", "4", "--ports-dir", dir, "--replace"}, options);
        // The saved name is waited for first because `entry` exists from the start as the user's
        // link. Waiting for `entry` alone would succeed before the simulator had replaced
        // anything.
        ASSERT_TRUE(WaitForEntry(dir + "/.com4.qvx-sim-saved", true)) << sim.Output();
        ASSERT_TRUE(WaitForEntry(entry, true));
        Port port(entry);
        ASSERT_TRUE(port.IsOpen());
        // No `--device-type` is given here, so the reply carries the default 0x3A.
        EXPECT_EQ(port.Transact(ReadRequest(0x0061)), ReadReply(0x0061, {0x00, 0x3A}));
        sim.Signal(sig);
        EXPECT_EQ(sim.Wait(), 0) << strsignal(sig);
        EXPECT_EQ(std::filesystem::read_symlink(entry).string(), adapter) << strsignal(sig);
        // `symlink_status` does not follow the link. Plain `exists` on the path would follow a
        // forgotten link to the absent adapter and report it as gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir + "/.com4.qvx-sim-saved")));
    }

    // A leftover of a simulator that was killed names a pseudo-terminal: taken over without a word.
    std::filesystem::remove(entry);
    std::filesystem::create_symlink("/dev/pts/999", entry);
    {
        ChildProcess sim({QVX_SIM_EXE, "--com", "4", "--ports-dir", dir}, options);
        // The old link is present from the start, so the wait is for its target to change, again
        // for about 5 seconds at most.
        for (int i = 0; i < 500 && std::filesystem::read_symlink(entry).string() == "/dev/pts/999"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop also ends when its tries run out; this check tells that case from a real
        // takeover.
        EXPECT_NE(std::filesystem::read_symlink(entry).string(), "/dev/pts/999");
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(), 0);
    }
    std::filesystem::remove_all(dir);
}
