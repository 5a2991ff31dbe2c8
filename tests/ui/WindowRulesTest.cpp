// The window's rules tried as a technician tries them, with real keys: the
// program runs as a process of its own on an X server of its own, against a
// simulated QVX, and xdotool types into its windows. Escape in a question
// writes nothing and changes nothing; a dialog opened during monitoring
// stays usable when the port vanishes under it, with the program quiet;
// Serial Ports, Map gives a mapped port the number typed.
#include "engine/PointMap.h"
#include "sim/QvxSimulator.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr char kMain[] = "Untitled - QVX Configuration";
// A message box carries the program's name as its title.
constexpr char kBox[] = "QVX Configuration";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with arguments and waits for it; its exit status.
int RunTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program started with arguments, its standard error kept.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& args, const std::string& errPath)
    {
        std::vector<char*> argv{const_cast<char*>(QVX_PROGRAM)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_started = posix_spawn(&m_pid, QVX_PROGRAM, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun()
    {
        if (m_started && !Ended()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
        }
    }

    bool Ended()
    {
        if (m_started && !m_ended && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return m_ended;
    }
    bool WaitForEnd(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_started && !Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return m_ended;
    }
    // User and system time the process has used so far, in seconds.
    double CpuSeconds() const
    {
        const std::string stat = ReadText("/proc/" + std::to_string(m_pid) + "/stat");
        // The fields after the command name, which is in parentheses.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        unsigned long long user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                user = std::stoull(field);
            if (i == 15)
                system = std::stoull(field);
        }
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
    bool m_ended = false;
    int m_status = 0;
};

// The shown top-level windows on the test's X server, and the user's keys.
class Screen {
public:
    Screen() : m_display(XOpenDisplay(nullptr))
    {
        // A window may vanish between listing the windows and asking about
        // one (a box closing): Xlib's own handler would end the test with
        // BadWindow; the call fails instead and the window is passed over.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }

    // Title of every shown top-level window, by window.
    std::vector<std::pair<Window, std::string>> Shown()
    {
        std::vector<std::pair<Window, std::string>> shown;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(m_display, children[i], &name) && name) {
                shown.emplace_back(children[i], name);
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return shown;
    }
    // The titles of the program's windows (GTK's leader window, named after
    // the program, is no window of the user's).
    std::set<std::string> Titles()
    {
        std::set<std::string> titles;
        for (const auto& [window, title] : Shown())
            if (title != "qvx-configuration")
                titles.insert(title);
        return titles;
    }
    Window Find(const std::string& title)
    {
        for (const auto& [window, name] : Shown())
            if (name == title)
                return window;
        return 0;
    }
    Window WaitFor(const std::string& title, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const Window window = Find(title))
                return window;
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }
    bool WaitGone(Window window, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            bool shown = false;
            for (const auto& [w, title] : Shown())
                shown = shown || w == window;
            if (!shown)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Keys pressed in that window as a user presses them (XTest through
    // xdotool), after giving it the keyboard.
    bool Keys(Window window, const std::vector<std::string>& keys)
    {
        std::vector<std::string> args{"xdotool", "windowfocus", "--sync", std::to_string(window), "key", "--delay",
                                      "120"};
        args.insert(args.end(), keys.begin(), keys.end());
        return RunTool(args) == 0;
    }
    bool Type(Window window, const std::string& text)
    {
        return RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window), "type", "--delay", "120", text}) ==
               0;
    }

    // The request a window manager sends when the title bar's close button
    // is clicked.
    void RequestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

class WindowRulesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RunTool({"xdotool", "version"}), 0) << "xdotool is missing (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(m_screen.Ok());
        char pattern[] = "/tmp/qvx-rules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        fs::create_directories(m_home + "/run");
        fs::create_directories(m_home + "/ports");
        fs::create_directories(m_home + "/.config/Tarnwell");
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_home + "/run").c_str(), 1);
        // The one-copy lock of this test's own, beside the other tests' copies.
        setenv("QVX_LOCK_DIR", (m_home + "/run").c_str(), 1);
        setenv("VESK_PORTS_DIR", (m_home + "/ports").c_str(), 1);
        setenv("VESK_COM_REGISTRY", (m_home + "/classes.reg").c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        m_err = m_home + "/stderr.txt";
        ASSERT_EQ(RunTool({VESK_REGSVR, VESK_COM_LIBRARY}), 0);
        std::ofstream(Settings()) << "[Communications]\nComm Port=3\n";
        qvxsim::Options options;
        options.comNumber = 3;
        options.portsDir = m_home + "/ports";
        m_sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(m_sim->Start());
    }
    void TearDown() override
    {
        m_program.reset();
        m_sim.reset();
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }

    std::string Settings() const { return m_home + "/.config/Tarnwell/QVX Configuration.conf"; }
    std::string DataFolder() const { return m_home + "/My Tarnwell Data/QVX"; }

    // The program started and idle after its start-up upload; its window.
    Window StartIdle()
    {
        m_program = std::make_unique<ProgramRun>(std::vector<std::string>{}, m_err);
        const Window main = m_screen.WaitFor(kMain, 30s);
        // The start-up upload ends with the MODBUS settings.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (m_sim->RequestCount(PT_MODBUS_PRESET) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(500ms);
        return m_sim->RequestCount(PT_MODBUS_PRESET) > 0 ? main : 0;
    }

    // A question asked, then Escape (or the box's close button): the box
    // goes and nothing else comes up.
    void AnswerByLeaving(Window box, bool closeButton)
    {
        if (closeButton)
            m_screen.RequestClose(box);
        else
            ASSERT_TRUE(m_screen.Keys(box, {"Escape"}));
        ASSERT_TRUE(m_screen.WaitGone(box, 10s));
    }

    Screen m_screen;
    std::string m_home;
    std::string m_err;
    std::unique_ptr<qvxsim::Simulator> m_sim;
    std::unique_ptr<ProgramRun> m_program;
};

TEST_F(WindowRulesTest, LeavingTheDownloadQuestionWritesNothing)
{
    const Window main = StartIdle();
    ASSERT_NE(main, 0u) << ReadText(m_err);
    for (const bool closeButton : {false, true}) {
        SCOPED_TRACE(closeButton ? "close button" : "Escape");
        m_sim->ClearReceivedFrames();
        ASSERT_TRUE(m_screen.Keys(main, {"alt+t", "d"}));
        const Window box = m_screen.WaitFor(kBox, 10s);
        ASSERT_NE(box, 0u);
        AnswerByLeaving(box, closeButton);
        // A download would have begun 600 ms after a Yes.
        std::this_thread::sleep_for(2500ms);
        EXPECT_TRUE(m_sim->ReceivedFrames().empty()) << m_sim->ReceivedFrames().size() << " frames";
        EXPECT_EQ(m_screen.Titles(), std::set<std::string>({kMain}));
    }
    EXPECT_FALSE(m_program->Ended());
}

TEST_F(WindowRulesTest, EscapeOnOpensQuestionOpensNoFileChooser)
{
    const Window main = StartIdle();
    ASSERT_NE(main, 0u) << ReadText(m_err);
    ASSERT_TRUE(m_screen.Keys(main, {"ctrl+o"}));
    const Window box = m_screen.WaitFor(kBox, 10s);
    ASSERT_NE(box, 0u);
    AnswerByLeaving(box, false);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(m_screen.Titles(), std::set<std::string>({kMain}));
    EXPECT_FALSE(m_program->Ended());
}

TEST_F(WindowRulesTest, EscapeOnTheUnsavedEditsQuestionKeepsTheProgramAndSavesNothing)
{
    const Window main = StartIdle();
    ASSERT_NE(main, 0u) << ReadText(m_err);
    // Typed into the form's first fields, moving on with Tab.
    for (int field = 0; field < 3; ++field) {
        ASSERT_TRUE(m_screen.Keys(main, {"Tab"}));
        ASSERT_TRUE(m_screen.Type(main, "7"));
    }
    for (const bool closeButton : {false, true}) {
        SCOPED_TRACE(closeButton ? "close button" : "Escape");
        m_screen.RequestClose(main);
        const Window box = m_screen.WaitFor(kBox, 10s);
        ASSERT_NE(box, 0u) << "no question about the edits";
        AnswerByLeaving(box, closeButton);
        std::this_thread::sleep_for(1500ms);
        // Cancel: the program stays, no file was written and no chooser came.
        EXPECT_FALSE(m_program->Ended());
        EXPECT_FALSE(fs::exists(DataFolder() + "/Untitled.cfg"));
        EXPECT_EQ(m_screen.Titles(), std::set<std::string>({kMain}));
    }
}

TEST_F(WindowRulesTest, DialogOpenedDuringMonitoringOutlivesTheVanishingPortQuietly)
{
    const Window main = StartIdle();
    ASSERT_NE(main, 0u) << ReadText(m_err);
    ASSERT_TRUE(m_screen.Keys(main, {"alt+m", "m"}));
    // Monitoring reads the channels.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    const unsigned before = m_sim->RequestCount(PT_DEVICE_STATUS);
    while (m_sim->RequestCount(PT_DEVICE_STATUS) <= before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_GT(m_sim->RequestCount(PT_DEVICE_STATUS), before);
    ASSERT_TRUE(m_screen.Keys(main, {"alt+h", "a"}));
    const Window about = m_screen.WaitFor("About QVX Configuration", 10s);
    ASSERT_NE(about, 0u) << "About did not open during monitoring";
    std::this_thread::sleep_for(1s);

    m_sim->ClosePty();
    // The failure is told in a box over the dialog; all the while the
    // program waits quietly, taking no more than a few percent of a core.
    std::this_thread::sleep_for(3s);
    const double cpuBefore = m_program->CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double share = (m_program->CpuSeconds() - cpuBefore) / wall;
    EXPECT_LT(share, 0.05) << "share of a core after the port vanished: " << share;
    const auto told = std::chrono::steady_clock::now() + 20s;
    while (m_screen.Titles().size() < 3 && std::chrono::steady_clock::now() < told)
        std::this_thread::sleep_for(20ms);
    std::string titles;
    for (const std::string& title : m_screen.Titles())
        titles += " [" + title + "]";
    EXPECT_GE(m_screen.Titles().size(), 3u) << "no failure box:" << titles << "\n" << ReadText(m_err);

    // Escape closes the boxes, then the dialog.
    for (int press = 0; press < 6 && (m_screen.Find(kBox) || m_screen.Find("About QVX Configuration")); ++press) {
        const Window top = m_screen.Find(kBox) ? m_screen.Find(kBox) : m_screen.Find("About QVX Configuration");
        ASSERT_TRUE(m_screen.Keys(top, {"Escape"}));
        m_screen.WaitGone(top, 5s);
    }
    EXPECT_EQ(m_screen.Titles(), std::set<std::string>({kMain}));
    EXPECT_FALSE(m_program->Ended());
    // The program can be closed again: the monitoring has ended.
    m_screen.RequestClose(main);
    EXPECT_TRUE(m_program->WaitForEnd(20s));
}

TEST_F(WindowRulesTest, MapGivesAMappedPortTheNumberTyped)
{
    const Window main = StartIdle();
    ASSERT_NE(main, 0u) << ReadText(m_err);
    // Communications, Serial Ports…, the sixth item.
    ASSERT_TRUE(m_screen.Keys(main, {"alt+c", "Down", "Down", "Down", "Down", "Down", "Return"}));
    const Window dialog = m_screen.WaitFor("Serial Ports", 10s);
    ASSERT_NE(dialog, 0u);
    // The simulator's port, mapped as COM 3, is chosen: the number field
    // follows the list.
    ASSERT_TRUE(m_screen.Keys(dialog, {"Tab", "ctrl+a"}));
    ASSERT_TRUE(m_screen.Type(dialog, "5"));
    ASSERT_TRUE(m_screen.Keys(dialog, {"alt+m"}));
    const std::string com5 = m_home + "/ports/com5";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::is_symlink(com5) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::is_symlink(com5));
    EXPECT_EQ(fs::read_symlink(com5), m_sim->TerminalPath());
    ASSERT_TRUE(m_screen.Keys(dialog, {"Escape"}));
    ASSERT_TRUE(m_screen.WaitGone(dialog, 10s));
    // The program's port is the number mapped: stored as the program ends.
    m_screen.RequestClose(main);
    ASSERT_TRUE(m_program->WaitForEnd(20s));
    EXPECT_NE(ReadText(Settings()).find("Port=5"), std::string::npos) << ReadText(Settings());
}

}  // namespace
