// A full Upload at 19200 baud, started from the window as a user would,
// against the simulator in a process of its own pacing its replies at the
// line rate. Three parts, each over RUNS uploads:
//  1. quiet: the wall time against the floor of the line and the step
//     pacing, the program's CPU time as a share of the wall time and the
//     main thread's context switches per transaction, with no timer of the
//     bench's own running;
//  2. probed: the same with a 1 ms probe timer, for the largest gap between
//     its events while the link waits (the probe costs CPU of its own);
//  3. late: every reply 0.45 s late; the probe's largest gap and how long the
//     File menu takes to open after a click on it. The clicks and keys come
//     from a thread of the bench with an X connection and a clock of its
//     own, so they fall at any point of the link's cycle and the window's
//     thread does nothing for them but what a user's input costs it.
//  4. the command line: the same Upload by `qvx upload`, each a process of
//     its own timed from its start to its exit, against part 1's wall.
// Each figure is printed as min / median / max.
//
// With --trace-window the Communication Trace window is open and follows the
// frames during the runs, for comparing with a run without it. With
// --trace-pairs the quiet part has RUNS pairs of runs, the window closed for
// the first of each and open for the second, so that the two are compared
// under the same load of the machine; the later parts run with it open.
//
//   qvx-upload-bench [RUNS] [--trace-window | --trace-pairs]   (needs an X display, e.g. under xvfb-run)
#include "bench/BenchHome.h"
#include "engine/OperationCodes.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"
#include "ui/dialogs/CTraceWindow.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBaud = 19200;
// The upload's transactions: device type, status, identity (5), tag,
// enables (2), 32 channels (status word and value), retries, alarms (6),
// MODBUS (5 bytes and the float).
constexpr int kTransactions = 10 + 64 + 1 + 11 + 1;
constexpr int kSteps = 43;
constexpr int kRequestBytes = 4;
constexpr int kLateMs = 450;
constexpr int kMenuOpens = 5;

// The first step's 600 ms, 25 ms per later step, and the link's 20 ms
// response delay per transaction. The simulator sends its reply at the line
// rate, but within that delay, so the reply's line time does not add; a
// request written to its pseudo-terminal takes no time. On a real UART the
// request's own line time adds to each transaction.
double FloorMs() { return 600 + kSteps * 25 + kTransactions * 20; }
double RequestLineMs() { return kRequestBytes * 10.0 * 1000.0 / kBaud; }

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// The program's CPU time, all threads, and the part of it in the kernel.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double KernelCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_stime);
}

// The calling thread's context switches, voluntary and forced.
long ThreadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Spread(std::vector<double> values, const char* format)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char text[160];
    const std::string three = std::string(format) + " / " + format + " / " + format;
    std::snprintf(text, sizeof text, three.c_str(), values.front(), median, values.back());
    return text;
}

// A user from outside the window's thread: on a clock of its own, unrelated
// to what the window's thread is doing, it clicks the File menu open, waits
// until it shows, and closes it with Escape, a few times over. The input goes
// through XTest on an X connection of its own.
class CMenuUser {
public:
    ~CMenuUser() { Join(); }

    // Starts the clicks at `at` (screen coordinates) now.
    void Start(wxPoint at, int times)
    {
        Join();
        m_opened = m_closed = m_finished = false;
        m_thread = std::thread([this, at, times] { Run(at, times); });
    }
    // Called on the window's thread when the menu opens and closes.
    void Opened() { m_opened = true; }
    void Closed() { m_closed = true; }
    bool Finished() const { return m_finished; }
    // When the last click left for the X server.
    Clock::time_point ClickedAt() const { return Clock::time_point(Clock::duration(m_clicked.load())); }

private:
    void Run(wxPoint at, int times)
    {
        Display* display = XOpenDisplay(nullptr);
        const Clock::time_point start = Clock::now();
        const KeyCode escape = display ? XKeysymToKeycode(display, XK_Escape) : 0;
        for (int i = 0; display && i < times; ++i) {
            // 1537 ms apart: longer than a click, its menu and its Escape take
            // even with the slowest replies, so a click never follows the last
            // one's close, and no multiple of a transaction's time, so the
            // clicks fall at every point of the link's cycle.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(300 + 1537 * i));
            m_opened = m_closed = false;
            XTestFakeMotionEvent(display, -1, at.x, at.y, 0);
            XTestFakeButtonEvent(display, 1, True, 0);
            XTestFakeButtonEvent(display, 1, False, 0);
            m_clicked = Clock::now().time_since_epoch().count();
            XFlush(display);
            WaitFor(m_opened);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            XTestFakeKeyEvent(display, escape, True, 0);
            XTestFakeKeyEvent(display, escape, False, 0);
            XFlush(display);
            WaitFor(m_closed);
        }
        if (display)
            XCloseDisplay(display);
        m_finished = true;
    }
    static void WaitFor(const std::atomic<bool>& flag)
    {
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(3);
        while (!flag && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::thread m_thread;
    std::atomic<Clock::rep> m_clicked{0};
    std::atomic<bool> m_opened{false}, m_closed{false}, m_finished{false};
};

enum class Part { Quiet, Probed, Late, Done };

class CBenchApp : public CQVXConfigurationApp {
public:
    bool OnInit() override
    {
        // wx's own complaints go to the terminal, not into a box nobody answers.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        runs = argc > 1 ? std::max(1, std::atoi(argv[1].utf8_string().c_str())) : 3;
        traceWindow = argc > 2 && argv[2] == "--trace-window";
        tracePairs = argc > 2 && argv[2] == "--trace-pairs";
        argc = 1;   // the program itself gets no arguments
        if (!Prepare() || !StartSimulator(false) || !CQVXConfigurationApp::OnInit())
            return false;
        if (CQVXConfigurationView* view = GetFormView())
            view->SetClosePumpTime(0);
        // The boxes are answered as a user would: Yes to the question.
        SetMessageBoxHandler([](const std::string& text, const std::string&, unsigned type) {
            if ((type & 0xF) == MB_YESNO)
                return IDYES;
            std::fprintf(stderr, "box: %s\n", text.c_str());
            return IDOK;
        });
        probe.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = Clock::now();
            if (measuring)
                largestGap = std::max(largestGap, Ms(now - lastProbe));
            lastProbe = now;
        });
        GetTopWindow()->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            if (measuring && part == Part::Late)
                menuOpens.push_back(Ms(Clock::now() - user.ClickedAt()));
            user.Opened();
            event.Skip();
        });
        GetTopWindow()->Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
            user.Closed();
            event.Skip();
        });
        // Polled by a timer, so that the event loop runs in between; slowly
        // in the quiet part, where the run's end is taken from the engine's
        // own last step.
        poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        BindEngineSteps();
        // Opened now, so that it is made and drawn before the first
        // measured run: the runs measure it open, not its opening.
        if (traceWindow)
            CTraceWindow::ShowFor(GetTopWindow());
        poll.StartOnce(5);
        return true;
    }

    int OnExit() override
    {
        probe.Stop();
        poll.Stop();
        StopSimulator();
        const int code = CQVXConfigurationApp::OnExit();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return code;
    }

private:
    // A registration and a ports folder of its own.
    bool Prepare()
    {
        dir = MakeBenchHome("upload-bench");
        return !dir.empty();
    }

    // The simulator on COM 1, pacing its replies; with every reply late when asked.
    bool StartSimulator(bool late)
    {
        const std::string ports = dir + "/ports";
        const std::string fault = "all:delay:" + std::to_string(kLateMs);
        std::vector<char*> args = {const_cast<char*>(QVX_SIM), const_cast<char*>("--com"), const_cast<char*>("1"),
                                   const_cast<char*>("--pace"), const_cast<char*>("19200")};
        if (late) {
            args.push_back(const_cast<char*>("--fault"));
            args.push_back(const_cast<char*>(fault.c_str()));
        }
        args.push_back(nullptr);
        if (posix_spawn(&sim, QVX_SIM, nullptr, nullptr, args.data(), environ) != 0)
            return false;
        for (int i = 0; i < 200 && !std::filesystem::exists(ports + "/com1"); ++i)
            wxMilliSleep(10);
        return std::filesystem::exists(ports + "/com1");
    }

    void StopSimulator()
    {
        if (sim > 0) {
            kill(sim, SIGTERM);
            waitpid(sim, nullptr, 0);
            sim = 0;
        }
    }

    // Opens or closes the trace window; true when that changed anything.
    bool SetTraceWindowOpen(bool open)
    {
        if (open == (trace != nullptr))
            return false;
        if (open) {
            trace = CTraceWindow::ShowFor(GetTopWindow());
        } else {
            trace->Destroy();
            trace = nullptr;
        }
        return true;
    }

    // Notes when an engine step leaves the view idle: the step runs through
    // the view's own handler inside this one.
    void BindEngineSteps()
    {
        CQVXConfigurationView* view = GetFormView();
        if (!view)
            return;
        view->Bind(wxEVT_TIMER, [this, view](wxTimerEvent& event) {
            if (inStep) {
                event.Skip();
                return;
            }
            inStep = true;
            view->ProcessEvent(event);
            inStep = false;
            if (measuring && view->IsIdle() && ended == Clock::time_point{})
                ended = Clock::now();
        });
    }

    void Poll()
    {
        CQVXConfigurationView* view = GetFormView();
        if (!view)
            return;
        if (!measuring) {
            // The start-up upload first; it is not measured.
            if (!view->IsIdle())
                poll.StartOnce(5);
            else
                NextRun(view);
            return;
        }
        if (part == Part::Late) {
            LateStep(view);
            return;
        }
        if (!view->IsIdle()) {
            poll.StartOnce(part == Part::Quiet ? 200 : 1);
            return;
        }
        EndRun(view);
    }

    void NextRun(CQVXConfigurationView* view)
    {
        if (done == (part == Part::Quiet && tracePairs ? 2 * runs : runs)) {
            done = 0;
            part = static_cast<Part>(static_cast<int>(part) + 1);
            if (part == Part::Late) {
                StopSimulator();
                if (!StartSimulator(true)) {
                    std::fprintf(stderr, "the late simulator did not start\n");
                    part = Part::Done;
                }
            }
        }
        if (part == Part::Done) {
            Report();
            view->Engine().m_nOperation = OP_IDLE;
            GetTopWindow()->Close(true);
            return;
        }
        // In pairs, the trace window is opened or closed and left to draw
        // and settle before the run.
        if (part == Part::Quiet && tracePairs && SetTraceWindowOpen(done % 2 == 1)) {
            poll.StartOnce(700);
            return;
        }
        if (part != Part::Quiet)
            probe.Start(1);
        started = Clock::now();
        cpuStart = CpuSeconds();
        kernelStart = KernelCpuSeconds();
        switchesStart = ThreadSwitches();
        largestGap = 0;
        lastProbe = started;
        measuring = true;
        wxCommandEvent command(wxEVT_MENU, ID_TRANSFER_UPLOAD);
        view->ProcessEvent(command);
        poll.StartOnce(part == Part::Quiet ? 200 : 1);
    }

    void EndRun(CQVXConfigurationView* view)
    {
        measuring = false;
        probe.Stop();
        const double wall = Ms((ended == Clock::time_point{} ? Clock::now() : ended) - started);
        const double cpu = CpuSeconds() - cpuStart;
        const double kernel = KernelCpuSeconds() - kernelStart;
        const long switched = ThreadSwitches() - switchesStart;
        ended = {};
        if (part == Part::Quiet) {
            walls.push_back(wall);
            cpus.push_back(cpu * 1000.0 / wall * 100.0);
            kernelCpus.push_back(kernel * 1000.0 / wall * 100.0);
            if (tracePairs)
                (done % 2 ? openCpus : closedCpus).push_back(cpus.back());
            switches.push_back(double(switched) / kTransactions);
            std::printf("quiet run %d: wall %.0f ms, CPU %.1f %%, %.1f context switches per transaction, "
                        "status \"%s\"\n",
                        done + 1, wall, cpus.back(), switches.back(), view->Engine().m_strProgramStatus.utf8_string().c_str());
        } else {
            gaps.push_back(largestGap);
            std::printf("probed run %d: wall %.0f ms, largest probe gap %.1f ms\n", done + 1, wall, largestGap);
        }
        std::fflush(stdout);
        ++done;
        poll.StartOnce(5);
    }

    // With late replies: the user clicks the File menu open a few times while
    // the upload runs; then the upload stops.
    void LateStep(CQVXConfigurationView* view)
    {
        if (!userStarted) {
            wxMenuBar* bar = static_cast<wxFrame*>(GetTopWindow())->GetMenuBar();
            user.Start(bar->GetScreenPosition() + wxPoint(12, bar->GetSize().y / 2), kMenuOpens);
            userStarted = true;
        } else if (user.Finished() && !stopped) {
            lateGaps.push_back(largestGap);
            std::printf("late run %d: largest probe gap %.1f ms, File menu opened %zu times in all\n", done + 1,
                        largestGap, menuOpens.size());
            wxCommandEvent stop(wxEVT_MENU, ID_MONITORING_STOP);
            view->ProcessEvent(stop);
            stopped = true;
        } else if (stopped && view->IsIdle()) {
            measuring = false;
            probe.Stop();
            userStarted = stopped = false;
            ++done;
            poll.StartOnce(5);
            return;
        }
        poll.StartOnce(10);
    }

    void Report()
    {
        const double floor = FloorMs();
        std::vector<double> ratios;
        for (double wall : walls)
            ratios.push_back(wall / floor);
        std::printf("floor %.0f ms against the simulator (600 + %d x 25 + %d x 20); on a real UART the "
                    "requests' line time adds %d x %.2f ms = %.0f ms\n",
                    floor, kSteps, kTransactions, kTransactions, RequestLineMs(), floor + kTransactions * RequestLineMs());
        std::printf("figures as min / median / max over %d runs each\n", runs);
        std::printf("wall                      %s ms (%s x floor; target <= 1.05)\n", Spread(walls, "%.0f").c_str(),
                    Spread(ratios, "%.3f").c_str());
        std::printf("program CPU               %s %% of a core (target <= 1.5 %% median)\n", Spread(cpus, "%.2f").c_str());
        std::printf("  of it in the kernel     %s %% of a core\n", Spread(kernelCpus, "%.2f").c_str());
        if (tracePairs) {
            std::vector<double> ratios;
            for (size_t i = 0; i < openCpus.size() && i < closedCpus.size(); ++i)
                ratios.push_back(openCpus[i] / closedCpus[i]);
            std::printf("  trace window closed     %s %% of a core\n", Spread(closedCpus, "%.2f").c_str());
            std::printf("  trace window open       %s %% of a core\n", Spread(openCpus, "%.2f").c_str());
            std::printf("  open / closed, pairs    %s (target <= 1.2 median)\n", Spread(ratios, "%.2f").c_str());
        }
        std::printf("main-thread switches      %s per transaction\n", Spread(switches, "%.1f").c_str());
        std::printf("probe gap                 %s ms\n", Spread(gaps, "%.1f").c_str());
        std::printf("probe gap, replies late   %s ms (target <= 30 ms)\n", Spread(lateGaps, "%.1f").c_str());
        std::printf("File menu, replies late   %s ms to open (target <= 50 ms), %zu opens\n",
                    Spread(menuOpens, "%.0f").c_str(), menuOpens.size());

        // The command line on the same simulator, its replies on time again.
        StopSimulator();
        if (!StartSimulator(false)) {
            std::fprintf(stderr, "the simulator did not start again\n");
            return;
        }
        std::vector<double> cliWalls, cliCpus, cliSwitches;
        for (int run = 0; run < runs; ++run) {
            char* args[] = {const_cast<char*>(QVX_EXE), const_cast<char*>("upload"), const_cast<char*>("--port"),
                            const_cast<char*>("1"), const_cast<char*>("--quiet"), nullptr};
            const auto start = Clock::now();
            pid_t pid = 0;
            int status = -1;
            rusage usage{};
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            const std::string out = dir + "/upload.txt";
            posix_spawn_file_actions_addopen(&quiet, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (posix_spawn(&pid, QVX_EXE, &quiet, nullptr, args, environ) == 0)
                wait4(pid, &status, 0, &usage);
            posix_spawn_file_actions_destroy(&quiet);
            cliWalls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            cliCpus.push_back(cpu * 1000.0 / cliWalls.back() * 100.0);
            // The whole process: its one thread and any it starts.
            cliSwitches.push_back(double(usage.ru_nvcsw + usage.ru_nivcsw) / kTransactions);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::printf("qvx upload run %d: exit status %d\n", run + 1, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        std::vector<double> cliRatios;
        for (double wall : cliWalls)
            cliRatios.push_back(wall / floor);
        std::printf("qvx upload wall           %s ms (%s x floor; from its start to its exit)\n",
                    Spread(cliWalls, "%.0f").c_str(), Spread(cliRatios, "%.3f").c_str());
        std::printf("qvx upload CPU            %s %% of a core\n", Spread(cliCpus, "%.2f").c_str());
        std::printf("qvx upload switches       %s per transaction (the whole process)\n",
                    Spread(cliSwitches, "%.1f").c_str());
        std::fflush(stdout);
    }

    std::string dir;
    pid_t sim = 0;
    int runs = 3;
    int done = 0;
    Part part = Part::Quiet;
    bool traceWindow = false;
    bool tracePairs = false;
    CTraceWindow* trace = nullptr;
    wxTimer probe;
    wxTimer poll;
    CMenuUser user;
    bool measuring = false;
    bool inStep = false;
    bool userStarted = false;
    bool stopped = false;
    Clock::time_point started, ended, lastProbe;
    double cpuStart = 0, kernelStart = 0;
    long switchesStart = 0;
    double largestGap = 0;
    std::vector<double> walls, cpus, kernelCpus, switches, gaps, lateGaps, menuOpens;
    std::vector<double> closedCpus, openCpus;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
