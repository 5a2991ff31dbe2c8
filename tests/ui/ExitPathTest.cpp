// The program's own start and end, run as a process of its own and judged by
// its exit status: the PDF run, the switches it refuses, a close asked for
// twice, and a broken file named at start. Windows are found on the X server
// by their titles and closed the way a window manager asks a client to.
#include "engine/PointMap.h"
#include "sim/QvxSimulator.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the built program as a child process and checks how it ends. The fixture makes a temporary
// home and points environment variables at it; both the shell command and the spawned program
// inherit them, so they must be set before either starts. A test writes its input files, starts
// the simulator if it needs one, and then creates a ProgramRun, which spawns the child and keeps
// its wait status. Screen polls the X server for windows by title and asks them to close. A
// ProgramRun is a local of the test body, so a child still running is killed before the fixture
// deletes the folder.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The default record in the current layout.
const std::vector<char> kDefaultFile = {3, 0, 0, '\x80', 0, '\x80', '\x80', 0, '\x80', 1, 5, 1, 0,
                                        0, 0, 0, 0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// A file that can't be opened reads as an empty string, which the settings check in the switches
// test relies on.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a program is started to read it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One run of the program: started with arguments, its standard error kept.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& args, const std::string& errPath)
    {
        // The array borrows the characters of args, which is enough because posix_spawn is done
        // with them when it returns. The program path goes in as argument 0 and a null pointer
        // must close the list.
        std::vector<char*> argv{const_cast<char*>(QVX_PROGRAM)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is opened in the child alone. O_TRUNC empties the file at each start, so a
        // loop that reuses one path reads just the latest run's messages.
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn returns an error number rather than -1, so 0 means the child exists and
        // m_pid is valid.
        m_started = posix_spawn(&m_pid, QVX_PROGRAM, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun()
    {
        // A child not yet waited for keeps its process id, so the signal can't hit an unrelated
        // process. Once m_ended is set the id may be reused and must be left alone.
        if (m_started && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
        }
    }

    // True once it ended, within the time given.
    bool WaitForEnd(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_started && !m_ended) {
            // The status is polled before the deadline is looked at, so even a zero timeout checks
            // once. After a timeout the method can be called again; after the end it returns true
            // at once.
            if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_ended = true;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(10ms);
        }
        return m_ended;
    }
    // "exit N" or "signal N", for messages that say which.
    std::string Outcome() const
    {
        // The status has no meaning until waitpid has filled it in.
        if (!m_ended)
            return "running";
        return WIFEXITED(m_status) ? "exit " + std::to_string(WEXITSTATUS(m_status))
                                   : "signal " + std::to_string(WTERMSIG(m_status));
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
    bool m_ended = false;
    int m_status = 0;
};

// The program's top-level windows on the test's X server, by title.
class Screen {
public:
    Screen() : m_display(XOpenDisplay(nullptr))
    {
        // A window may vanish between listing the windows and asking about
        // one: the call fails and the window is passed over, instead of
        // Xlib's own handler ending the test with BadWindow.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }

    // Looks at direct children of the root window that are viewable and compares whole titles.
    // "QVX Configuration" therefore doesn't match "Untitled - QVX Configuration", which keeps a
    // message box apart from the main window.
    std::vector<Window> Find(const std::string& title)
    {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(m_display, children[i], &name) && name) {
                if (title == name)
                    found.push_back(children[i]);
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    // Waits until a window of that title shows; 0 when none came.
    Window WaitFor(const std::string& title, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto windows = Find(title); !windows.empty())
                return windows.front();
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    // The request a window manager sends when the title bar's close button
    // is clicked.
    void RequestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        // Format 32 makes Xlib take the data as longs, the member filled in below.
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        // XSendEvent waits for no reply, so without a flush the request could sit in the output
        // buffer while the test sleeps.
        XFlush(m_display);
    }

private:
    Display* m_display;
};

class ExitPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-exit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        fs::create_directories(m_home + "/run");
        fs::create_directories(m_home + "/ports");
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_home + "/run").c_str(), 1);
        setenv("QVX_LOCK_DIR", (m_home + "/run").c_str(), 1);
        setenv("VESK_PORTS_DIR", (m_home + "/ports").c_str(), 1);
        setenv("VESK_COM_REGISTRY", (m_home + "/classes.reg").c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        m_err = m_home + "/stderr.txt";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }

    std::string Settings() const { return ReadText(m_home + "/.config/Tarnwell/QVX Configuration.conf"); }
    std::string DataFolder() const { return m_home + "/My Tarnwell Data/QVX"; }

    // The link component registered and a simulated QVX on COM 3, the port
    // the settings name.
    void StartSimulator()
    {
        // Registration inherits the environment made in SetUp, so it can't run earlier.
        const std::string command = std::string("'") + VESK_REGSVR + "' '" + VESK_COM_LIBRARY + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::create_directories(m_home + "/.config/Tarnwell");
        std::ofstream(m_home + "/.config/Tarnwell/QVX Configuration.conf") << "[Communications]\nComm Port=3\n";
        qvxsim::Options options;
        // Must equal the Comm Port value written above, or the program would open a port with no
        // simulator behind it.
        options.comNumber = 3;
        options.portsDir = m_home + "/ports";
        options.keepFrames = false;
        m_sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(m_sim->Start());
    }

    std::string m_home;
    std::string m_err;
    std::unique_ptr<qvxsim::Simulator> m_sim;
};

TEST_F(ExitPathTest, PdfRunsEndWithStatusZeroRunAfterRun)
{
    const std::string file = m_home + "/site.cfg";
    WriteBytes(file, kDefaultFile);
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const std::string pdf = m_home + "/site.pdf";
        ProgramRun program({"--pdf", pdf, file}, m_err);
        ASSERT_TRUE(program.WaitForEnd(30s));
        EXPECT_EQ(program.Outcome(), "exit 0") << ReadText(m_err);
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a starts-with test.
        EXPECT_EQ(ReadText(pdf).rfind("%PDF", 0), 0u);
    }
}

TEST_F(ExitPathTest, SwitchesForServicesItDoesNotOfferEndWithAMessage)
{
    for (const char* flag : {"/dde", "-dde", "/Embedding", "-Automation"}) {
        SCOPED_TRACE(flag);
        ProgramRun program({flag}, m_err);
        ASSERT_TRUE(program.WaitForEnd(30s));
        EXPECT_EQ(program.Outcome(), "exit 1");
        EXPECT_NE(ReadText(m_err).find("offers no embedding, automation or DDE services"), std::string::npos)
            << ReadText(m_err);
        // Nothing was read, so nothing is written back.
        EXPECT_EQ(Settings(), "");
    }
}

TEST_F(ExitPathTest, TwoCloseRequestsInQuickSuccessionEndTheProgramOnce)
{
    Screen screen;
    ASSERT_TRUE(screen.Ok());
    StartSimulator();
    ProgramRun program({}, m_err);
    const Window main = screen.WaitFor("Untitled - QVX Configuration", 20s);
    ASSERT_NE(main, 0u) << ReadText(m_err);
    // The start-up upload ends with the MODBUS settings.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The loop also ends at the deadline; the assertion after it tells the two cases apart.
    while (m_sim->RequestCount(PT_MODBUS_PRESET) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GT(m_sim->RequestCount(PT_MODBUS_PRESET), 0u);
    // A counted request doesn't show that the program has finished with the reply, so it gets a
    // moment to settle.
    std::this_thread::sleep_for(300ms);

    screen.RequestClose(main);
    std::this_thread::sleep_for(150ms);
    screen.RequestClose(main);
    ASSERT_TRUE(program.WaitForEnd(20s));
    EXPECT_EQ(program.Outcome(), "exit 0") << ReadText(m_err);
    EXPECT_NE(Settings().find("Comm Port=3"), std::string::npos) << Settings();
}

TEST_F(ExitPathTest, ShortFileNamedAtStartShowsOneMessageAndWritesNothing)
{
    Screen screen;
    ASSERT_TRUE(screen.Ok());
    StartSimulator();
    // The folder exists beforehand, so a missing Untitled.cfg at the end can't be put down to a
    // missing folder.
    fs::create_directories(DataFolder());
    const std::string file = m_home + "/short.cfg";
    // Three bytes, against the 26 of the default record.
    WriteBytes(file, {5, 1, 0});
    ProgramRun program({file}, m_err);
    const Window box = screen.WaitFor("QVX Configuration", 20s);
    ASSERT_NE(box, 0u) << ReadText(m_err);
    // Read by the user for a while, then closed.
    std::this_thread::sleep_for(1500ms);
    screen.RequestClose(box);
    // No second question comes; the program ends by itself.
    const bool ended = program.WaitForEnd(10s);
    if (!ended)
        if (const Window question = screen.WaitFor("QVX Configuration", 100ms))
            screen.RequestClose(question);
    // If a second box held the program up, closing it above lets the program end here. A hang then
    // fails this line, while a second box fails the next one.
    ASSERT_TRUE(ended || program.WaitForEnd(10s));
    EXPECT_TRUE(ended) << "a second box came up";
    // Accepts whatever exit status comes but not death by a signal: "exit 1" matches at 0, "signal
    // 11" doesn't.
    EXPECT_EQ(program.Outcome().rfind("exit", 0), 0u) << program.Outcome();
    EXPECT_FALSE(fs::exists(DataFolder() + "/Untitled.cfg"));
    // No device type request means that no transfer got as far as asking the simulator what it is.
    EXPECT_EQ(m_sim->RequestCount(PT_DEVICE_TYPE), 0u);
}

}  // namespace
