// Writing a file whole or not at all, and opening a stream: what each does
// with every kind of file it may find at the target.
#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the file-writing functions against real objects in a temporary folder made anew for each
// test. Make puts an object at the target, the function under test acts on it, and Kind, Read and
// Entries look at the folder afterwards, so a test checks the answer as well as what was left
// behind. Descriptors that must outlive Make are kept in m_open until TearDown. Making the
// character device nodes needs the right to call mknod, which ordinary accounts lack.
class ReplaceFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array;
        // m_dir takes a copy before the array goes out of scope.
        char tmpl[] = "/tmp/qvx-replace-test-XXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override
    {
        for (const int fd : m_open)
            close(fd);
        fs::remove_all(m_dir);
    }

    // A file that cannot be opened reads as an empty string, just like an empty file. Kind tells
    // the two apart by calling lstat first.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // Counts the names directly in the folder, links included whether or not they lead anywhere. A
    // "link-" target therefore counts as two: the link and its ".real" file.
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    // What a test finds at a target: its kind, and for a file its text.
    static std::string Kind(const std::string& path)
    {
        struct stat st {};
        // lstat looks at the name itself, so a link is told as "link" even when it dangles or
        // loops; stat would fail on those two or describe the file behind the link.
        if (lstat(path.c_str(), &st) != 0)
            return "missing";
        if (S_ISLNK(st.st_mode))
            return "link";
        if (S_ISREG(st.st_mode))
            return "file:" + Read(path);
        if (S_ISDIR(st.st_mode))
            return "folder";
        if (S_ISFIFO(st.st_mode))
            return "fifo";
        if (S_ISSOCK(st.st_mode))
            return "socket";
        return S_ISCHR(st.st_mode) ? "chardev" : "other";
    }

    // Makes the named kind of target in the test's folder; answers its path.
    std::string Make(const std::string& kind, const std::string& name)
    {
        const std::string path = m_dir + "/" + name;
        if (kind == "file") {
            Write(path, "old");
        } else if (kind == "readonly") {
            Write(path, "old");
            chmod(path.c_str(), 0444);
        } else if (kind == "fifo") {
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (kind == "socket") {
            // bind is what creates the socket's node in the folder. The path, some 47 characters
            // at its longest here, fits sun_path, and the descriptor goes into m_open for TearDown
            // to close.
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            m_open.push_back(fd);
        } else if (kind == "chardev") {
            // The full device's numbers, on a node of the test's own.
            EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        } else if (kind == "folder") {
            fs::create_directory(path);
        } else if (kind == "loop") {
            // The link's text is its own name, read relative to its own folder, so following it
            // comes back to the same link until the system gives up with ELOOP.
            fs::create_symlink(name, path);
        } else if (kind == "dangling") {
            fs::create_symlink("nowhere", path);
        } else if (kind.rfind("link-", 0) == 0) {
            // Make calls itself for the far end. "link-fifo" named "t-link-fifo" first makes a
            // FIFO at "t-link-fifo.real", then a link to it at "t-link-fifo". A kind that matches
            // no branch, such as "none", makes nothing and only gets its path back.
            fs::create_symlink(Make(kind.substr(5), name + ".real"), path);
        }
        return path;
    }

    std::string m_dir;
    std::vector<int> m_open;
};

struct TargetCase {
    const char* kind;    // what is at the target before the write
    int error;           // what ReplaceFile answers
    const char* after;   // what is at the target then
    const char* real;    // and at the file a link points to
};

TEST_F(ReplaceFileTest, WritesOnlyARegularFileOrANewOneAndLeavesEveryOtherKindAsItWas)
{
    // Errors are errno values, 0 for success. A link to a regular file stays a link and the file
    // behind it gets the new text; links to other kinds are refused with the same error as the
    // kind itself.
    const TargetCase cases[] = {
        {"none", 0, "file:new", "missing"},
        {"file", 0, "file:new", "missing"},
        {"link-file", 0, "link", "file:new"},
        // A link to nothing: the link is replaced, no file made where it points.
        {"dangling", 0, "file:new", "missing"},
        {"readonly", EACCES, "file:old", "missing"},
        {"fifo", ENOTSUP, "fifo", "missing"},
        {"socket", ENOTSUP, "socket", "missing"},
        {"chardev", ENOTSUP, "chardev", "missing"},
        {"folder", EISDIR, "folder", "missing"},
        {"link-fifo", ENOTSUP, "link", "fifo"},
        {"link-socket", ENOTSUP, "link", "socket"},
        {"link-chardev", ENOTSUP, "link", "chardev"},
        {"link-folder", EISDIR, "link", "folder"},
        {"link-readonly", EACCES, "link", "file:old"},
        {"loop", ELOOP, "link", "missing"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string name = std::string("t-") + c.kind;
        const std::string target = Make(c.kind, name);
        // Taken after Make, so the target and its ".real" file are already counted. Only "none"
        // may add a name; "dangling" adds none, because the new file takes over the link's own
        // name.
        const size_t before = Entries();
        bool wrote = false;
        // The flag shows whether the writer ran at all: a refused target has to be refused before
        // the callback is called, not after bytes were produced.
        EXPECT_EQ(ReplaceFile(target, [&](int fd) { wrote = true; return WriteAll(fd, "new", 3); }), c.error);
        EXPECT_EQ(wrote, c.error == 0);
        EXPECT_EQ(Kind(target), c.after);
        EXPECT_EQ(Kind(target + ".real"), c.real);
        // No temporary file left beside it.
        EXPECT_EQ(Entries(), before + (std::string(c.kind) == "none" ? 1 : 0));
    }
}

TEST_F(ReplaceFileTest, FailedWriteLeavesTheOldFileAndNothingElse)
{
    // The writer below puts out two bytes and then answers ENOSPC. That error must come back
    // unchanged, with the old text intact and the folder still holding one name.
    const std::string file = m_dir + "/report.pdf";
    Write(file, "old");
    // Part of the bytes went out before the disk was full.
    EXPECT_EQ(ReplaceFile(file, [](int fd) { return WriteAll(fd, "ne", 2) == 0 ? ENOSPC : -1; }), ENOSPC);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);

    // This writer would succeed, so the ENOENT comes from the absent parent folder, which is not
    // created on the way.
    EXPECT_EQ(ReplaceFile(m_dir + "/missing/report.pdf", [](int) { return 0; }), ENOENT);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(ReplaceFileTest, KeepsTheModeOfTheFileItReplaces)
{
    const std::string file = m_dir + "/site.cfg";
    Write(file, "old");
    // 0640 is not what a usual umask gives a new file (022 turns 0666 into 0644), so finding it
    // afterwards shows that the mode was carried over.
    chmod(file.c_str(), 0640);
    ASSERT_EQ(ReplaceFile(file, [](int fd) { return WriteAll(fd, "new", 3); }), 0);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ReplaceFileTest, ProgramEndedBySignalWhileWritingLeavesNoTemporaryFile)
{
    const std::string file = m_dir + "/site.cfg";
    Write(file, "old");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // The pipe is a handshake: the child sends one byte once half the text is written, so the
        // signal arrives while the temporary file exists.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            ReplaceFile(file, [&](int fd) {
                WriteAll(fd, "half", 4);
                (void)!write(ready[1], "w", 1);
                // pause returns after a handled signal, so the loop keeps the child inside the
                // writer until a signal ends the process.
                for (;;)
                    pause();
                return 0;
            });
            // Reached only if ReplaceFile returns without entering the writer. Status 3 then fails
            // the signal check below, and _exit keeps the child from running the rest of the test
            // program.
            _exit(3);
        }
        // With the parent's copy of the write end closed, a child that dies early gives end of
        // file here instead of a read that waits for good.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the temporary file is being written
        close(ready[0]);
        // The old file and the temporary one beside it.
        EXPECT_EQ(Entries(), 2u);
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must still end by the signal itself; an ordinary exit after tidying up would
        // not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(Entries(), 1u);
        EXPECT_EQ(Read(file), "old");
    }
}

struct StreamCase {
    const char* kind;
    int error;
    const char* after;
};

TEST_F(ReplaceFileTest, StreamOpensOnlyARegularFileAndNeverWaits)
{
    const StreamCase cases[] = {
        {"none", 0, "file:"},
        {"file", 0, "file:old"},  // appended to
        {"fifo", ENXIO, "fifo"},  // no reader: refused at once
        {"socket", ENXIO, "socket"},
        {"chardev", ENOTSUP, "chardev"},
        {"folder", EISDIR, "folder"},
        {"link-file", ELOOP, "link"},  // not followed
        {"link-fifo", ELOOP, "link"},
        {"loop", ELOOP, "link"},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string target = Make(c.kind, std::string("s-") + c.kind);
        const int fd = OpenStream(target, true, 0600);
        // errno is looked at only on failure, since a successful call need not reset it.
        EXPECT_EQ(fd < 0 ? errno : 0, c.error);
        if (fd >= 0) {
            // The descriptor handed back must be in blocking mode, so that later writes wait as
            // usual.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            close(fd);
        }
        EXPECT_EQ(Kind(target), c.after);
    }

    // A FIFO that has a reader opens, and is refused as not a regular file.
    const std::string fifo = Make("fifo", "read-fifo");
    // O_NONBLOCK lets the read end open with no writer there. Once a reader exists, opening the
    // FIFO for writing no longer fails with ENXIO, so the refusal has to come from the check of
    // the file's kind.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    m_open.push_back(reader);
    EXPECT_EQ(OpenStream(fifo, false, 0600), -1);
    EXPECT_EQ(errno, ENOTSUP);
    EXPECT_EQ(WriteFailureText(fifo, ENOTSUP), fifo + ": it is a FIFO, not a regular file");

    // A new file gets the mode asked for; an old one is emptied unless appended to.
    const std::string fresh = m_dir + "/trace.log";
    // A umask of 022 takes nothing from 0600, so the mode asked for must arrive exactly.
    umask(022);
    int fd = OpenStream(fresh, true, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string old = Make("file", "log.csv");
    fd = OpenStream(old, false, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(Kind(old), "file:");
}

TEST_F(ReplaceFileTest, FailureTextNamesTheFileAndWhatItIs)
{
    const std::string fifo = Make("fifo", "f");
    const std::string folder = Make("folder", "d");
    const std::string device = Make("chardev", "c");
    const std::string link = Make("link-file", "l");
    const std::string loop = Make("loop", "o");
    // ENXIO here and ENOTSUP in the test above give the same words for a FIFO: the text follows
    // what is at the path, not just the error number.
    EXPECT_EQ(WriteFailureText(fifo, ENXIO), fifo + ": it is a FIFO, not a regular file");
    EXPECT_EQ(WriteFailureText(folder, EISDIR), folder + ": it is a folder, not a regular file");
    EXPECT_EQ(WriteFailureText(device, ENOTSUP), device + ": it is a character device, not a regular file");
    // ELOOP has two meanings, told apart by the link: one that leads to a file was merely not
    // followed, while one that leads back to itself is reported as a loop. A path with nothing
    // there gets the plain system text.
    EXPECT_EQ(WriteFailureText(link, ELOOP), link + ": it is a symbolic link, which is not followed");
    EXPECT_EQ(WriteFailureText(loop, ELOOP), loop + ": its symbolic links loop (Too many levels of symbolic links)");
    EXPECT_EQ(WriteFailureText(m_dir + "/x", ENOSPC), m_dir + "/x: No space left on device");
}

TEST_F(ReplaceFileTest, WriteAllReportsTheErrorOfAFullDevice)
{
    // Opening such a node succeeds and each write to it fails with ENOSPC, so the error can only
    // come from the write.
    const std::string full = Make("chardev", "full");
    const int fd = open(full.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "x", 1), ENOSPC);
    close(fd);
}

}  // namespace
