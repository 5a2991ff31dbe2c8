// Runs that print a file or write its PDF and end (--pdf, /p, /pt), with the
// program started as its own process: what they refuse, what they leave
// untouched, and their exit status. They need the test command's X server
// but give it no input.
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A run ended by a signal, the 20 s stop included, keeps the -1 set here, because Run stores a
// status only after a normal exit. No test expects -1, so a crash can't pass for a refusal.
// Standard output goes to /dev/null and isn't kept.
struct Outcome {
    int status = -1;   // exit status; -1 when killed or crashed
    std::string err;   // standard error
};

// A file that can't be opened reads as an empty string, the same as an empty file; callers that
// must tell the two apart check for it themselves, as SetUp does.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the function returns. An existing file is replaced.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a fresh folder that serves the program as home, settings, cache, runtime and lock
// folder, so nothing of the user's own session takes part. m_config keeps the bytes first written
// to m_input, to prove later that a run left its input alone.
class BatchRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/qvx-batch-XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_input = m_dir + "/site.cfg";
        m_config = ReadAll(QVX_SAMPLE_CFG);
        // Without the sample both sides of a later comparison with m_config would be empty and
        // agree.
        ASSERT_FALSE(m_config.empty());
        WriteAll(m_input, m_config);
        // Made beforehand because the refusal test asks whether this folder is still empty, and
        // fs::is_empty throws on a path that doesn't exist.
        fs::create_directories(m_dir + "/config/Tarnwell");
        fs::create_directories(m_dir + "/runtime");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the program with args in the test's own home; stops it after 20 s.
    Outcome Run(const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit = std::nullopt)
    {
        // The file lies in the test's folder while the program runs and is removed before Run
        // returns, so it doesn't turn up in a later Files().
        const std::string errPath = m_dir + "/stderr.txt";
        // These names are set first and the loop below leaves out the caller's own values for
        // them, so none appears twice. The rest of the environment, DISPLAY among it, passes
        // through.
        std::vector<std::string> env = {"HOME=" + m_dir, "XDG_CONFIG_HOME=" + m_dir + "/config",
                                        "XDG_RUNTIME_DIR=" + m_dir + "/runtime", "XDG_CACHE_HOME=" + m_dir + "/cache",
                                        "QVX_LOCK_DIR=" + m_dir + "/runtime"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // rfind from position 0 can match at the very start only, which makes it a "starts
            // with" test. The option matters because the tests compare standard error as a whole:
            // one additional line would fail them.
            if (entry.rfind("LSAN_OPTIONS=", 0) == 0)
                // In a sanitized build: a report, not the list of suppressions used.
                env.push_back(entry + ":print_suppressions=0");
            else if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 && entry.rfind("QVX_LOCK_DIR=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<std::string> argv = {QVX_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        // Both arrays point into the strings of argv and env, so those vectors must not change
        // from here on. They are built before the fork, which leaves the child little more than
        // system calls to make.
        std::vector<char*> cargv, cenv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);

        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err, 2);
            // Set after the fork, the limit binds the child and not the test process; it and the
            // ignored signal both outlive execve. With SIGXFSZ at its default the program would be
            // killed and the status would be -1 instead of the program's own.
            if (fileSizeLimit) {
                // A write past the limit fails with EFBIG, as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{*fileSizeLimit, *fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            // execve returns only when it fails. _exit then ends the child without running the
            // test process's exit handlers or flushing its copied buffers, and 127 fails a test
            // that expects 0 or 1.
            execve(cargv[0], cargv.data(), cenv.data());
            _exit(127);
        }
        Outcome outcome;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // With WNOHANG, waitpid returns 0 as long as the child runs, so an exit is noticed within
        // about 20 ms. After a SIGKILL the second, blocking waitpid collects the child, and its
        // status then reads as killed.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the program hung";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (WIFEXITED(status))
            outcome.status = WEXITSTATUS(status);
        outcome.err = ReadAll(errPath);
        fs::remove(errPath);
        return outcome;
    }

    // The names in the test's folder, but for the settings and runtime folders.
    std::vector<std::string> Files() const
    {
        // Lists the top level only, with "config" and "runtime" among the names. Sorted because
        // directory_iterator promises no order and the tests compare whole lists.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_dir;
    std::string m_input;
    std::string m_config;
};

// Checks the header at offset 0 and an end marker somewhere after it, not the structure between.
// The empty string ReadAll gives for a missing file fails.
bool IsPdf(const std::string& bytes)
{
    return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
}

// In args an "@" is replaced only as the first character, in the message wherever it stands.
struct RefusalCase {
    const char* what;
    std::vector<std::string> args;   // "@" stands for the test's folder
    const char* message;             // on standard error, "@" for the folder
};

// All cases share one folder and run one after the other, so each must leave it exactly as it was
// for the next.
TEST_F(BatchRunTest, RefusesWhatItCannotReadOrMustNotReplaceWithAMessageAndStatus1)
{
    // The same bytes as the valid input, so the refusal can come from the name alone.
    WriteAll(m_dir + "/site.bak", m_config);
    // Nobody holds the other end, so a program that simply opened the FIFO to read would block
    // until Run's 20 s stop.
    ASSERT_EQ(mkfifo((m_dir + "/fifo").c_str(), 0600), 0);
    fs::create_directories(m_dir + "/folder.cfg");
    // A second name for the same inode: comparing the two paths as text would not notice that the
    // output is the input.
    fs::create_hard_link(m_input, m_dir + "/other-name.cfg");
    // The null device's own numbers, made in the test's folder: a fault here
    // must never reach the system's node.
    if (mknod((m_dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    const RefusalCase cases[] = {
        {"a name that is not .cfg", {"--pdf", "@/out.pdf", "@/site.bak"},
         "The format of file '@/site.bak' couldn't be determined."},
        {"a FIFO to read", {"--pdf", "@/out.pdf", "@/fifo"}, "@/fifo is not a regular file."},
        {"a device to read", {"--pdf", "@/out.pdf", "@/null"}, "@/null is not a regular file."},
        {"a folder to read", {"--pdf", "@/out.pdf", "@/folder.cfg"}, "@/folder.cfg is not a regular file."},
        {"a missing file", {"--pdf", "@/out.pdf", "@/missing.cfg"}, "@/missing.cfg was not found."},
        {"the input as output", {"--pdf", "@/site.cfg", "@/site.cfg"},
         "@/site.cfg is the configuration file itself; the report needs a file of its own."},
        {"the input by another name", {"--pdf", "@/other-name.cfg", "@/site.cfg"},
         "@/other-name.cfg is the configuration file itself; the report needs a file of its own."},
        {"a FIFO as output", {"--pdf", "@/fifo", "@/site.cfg"}, "@/fifo is not a regular file."},
        {"a device as output", {"--pdf", "@/null", "@/site.cfg"}, "@/null is not a regular file."},
        {"a missing folder for the output", {"--pdf", "@/nowhere/out.pdf", "@/site.cfg"},
         "The report could not be written to @/nowhere/out.pdf: No such file or directory."},
        {"printing a FIFO", {"/p", "@/fifo"}, "@/fifo is not a regular file."},
        {"printing a FIFO to a printer", {"/pt", "@/fifo", "printer", "driver", "port"}, "@/fifo is not a regular file."},
    };
    // Taken once all the special files exist; a partial report or a temporary file left by a case
    // shows up as a further name.
    const std::vector<std::string> before = Files();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        for (std::string& arg : args)
            if (arg[0] == '@')
                arg.replace(0, 1, m_dir);
        std::string message = c.message;
        // Each pass searches from the start again; it ends because the folder's path has no "@" in
        // it. "@/fifo is not a regular file." becomes "/tmp/qvx-batch-.../fifo is not a regular
        // file."
        for (size_t at; (at = message.find('@')) != std::string::npos;)
            message.replace(at, 1, m_dir);

        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "[QVX Configuration] " + message + "\n");
        EXPECT_EQ(ReadAll(m_input), m_config);
        EXPECT_EQ(Files(), before);
        // The list of names would be the same if a report had been renamed over the FIFO, so its
        // type is checked as well.
        EXPECT_EQ(fs::status(m_dir + "/fifo").type(), fs::file_type::fifo);
        EXPECT_TRUE(fs::is_empty(m_dir + "/config/Tarnwell"));
    }
}

TEST_F(BatchRunTest, PdfRunsBesideTheWindowAndLeavesItsSettingsAlone)
{
    const std::string settings = m_dir + "/config/Tarnwell/QVX Configuration.conf";
    // Holds a recent file list because a run that recorded the file it opened would change these
    // bytes.
    const std::string stored = "[Communications]\nComm Port=3\n[Recent File List]\nFile1=/tmp/a.cfg\n";
    WriteAll(settings, stored);
    // The window's copy holds the single-copy lock.
    setenv("QVX_LOCK_DIR", (m_dir + "/runtime").c_str(), 1);
    // The lock is taken by this process in the folder that Run hands to the child, so both meet at
    // the same lock. It is held while the PDF run goes on, which must succeed all the same.
    CInstanceLock window("QVXConfig");
    ASSERT_TRUE(window.Lock(0));

    const Outcome outcome = Run({"--pdf", m_dir + "/out.pdf", m_input});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(IsPdf(ReadAll(m_dir + "/out.pdf")));
    EXPECT_EQ(ReadAll(settings), stored);
    // The exact list also shows that no temporary file and no "cache" folder came into being.
    EXPECT_EQ(Files(), (std::vector<std::string>{"config", "out.pdf", "runtime", "site.cfg"}));
}

TEST_F(BatchRunTest, PdfThatCannotBeWrittenWholeLeavesTheOldOne)
{
    const std::string old = "%PDF-1.5 the report of yesterday\n%%EOF\n";
    WriteAll(m_dir + "/out.pdf", old);
    // The report is larger than 4096 bytes, so writing it fails part-way with EFBIG, whose text
    // ends the expected message.
    const Outcome outcome = Run({"--pdf", m_dir + "/out.pdf", m_input}, 4096);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "[QVX Configuration] The report could not be written to " + m_dir +
                               "/out.pdf: File too large.\n");
    // Unchanged bytes mean that the old report was neither truncated nor overwritten before the
    // new one was complete.
    EXPECT_EQ(ReadAll(m_dir + "/out.pdf"), old);
    EXPECT_EQ(Files(), (std::vector<std::string>{"config", "out.pdf", "runtime", "site.cfg"}));
}

}  // namespace
