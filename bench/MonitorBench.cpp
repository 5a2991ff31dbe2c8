// Monitoring at 19200 baud, from the window and by `qvx monitor`, against the
// simulator in a process of its own pacing its replies at the line rate:
// three cycles with the PLV 1 page shown, then three with PLV 2, RUNS times
// each. For each: the wall time against the floor of the step pacing and the
// link's response delay, the CPU time as a share of the wall time, and the
// context switches per transaction (the window's main thread; the whole `qvx`
// process). The floor counts the steps the window ran: 600 ms before the
// first, 600 ms of pause per cycle, 25 ms before every other step, and 20 ms
// of response delay per transaction; the transactions are the requests the
// link sent (first attempts, from its trace ring).
//
//   qvx-monitor-bench [RUNS]   (needs an X display, e.g. under xvfb-run)
#include "bench/BenchHome.h"
#include "client/CVeskTraceReader.h"
#include "engine/OperationCodes.h"
#include "link/vesk_com.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"
#include "ui/kit/CPropertySheet.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPagePLV1.h"
#include "ui/pages/CPagePLV2.h"

#include <wx/log.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCycles = 3;

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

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

struct Figures {
    std::vector<double> ratios, cpus, switches;
};

class CBenchApp : public CQVXConfigurationApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        runs = argc > 1 ? std::max(1, std::atoi(argv[1].utf8_string().c_str())) : 3;
        argc = 1;
        dir = MakeBenchHome("monitor-bench");
        if (dir.empty() || !StartSimulator() || !CQVXConfigurationApp::OnInit())
            return false;
        if (CQVXConfigurationView* view = GetFormView())
            view->SetClosePumpTime(0);
        SetMessageBoxHandler([](const std::string& text, const std::string&, unsigned type) {
            if ((type & 0xF) == MB_YESNO)
                return IDYES;
            std::fprintf(stderr, "box: %s\n", text.c_str());
            return IDOK;
        });
        CQVXConfigurationView* view = GetFormView();
        if (!view)
            return false;
        // Every step of the engine runs through the view's timer handler inside this one.
        view->Bind(wxEVT_TIMER, [this, view](wxTimerEvent& event) {
            if (inStep) {
                event.Skip();
                return;
            }
            inStep = true;
            view->ProcessEvent(event);
            inStep = false;
            if (!measuring)
                return;
            ++steps;
            if (!stopped && view->Engine().m_nMonitorPasses - passesAtStart >= kCycles) {
                // The floor ends with the last cycle's last step.
                ended = Clock::now();
                wxCommandEvent stop(wxEVT_MENU, ID_MONITORING_STOP);
                view->ProcessEvent(stop);
                stopped = true;
            }
        });
        poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        poll.StartOnce(5);
        trace.Open();
        return true;
    }

    int OnExit() override
    {
        poll.Stop();
        StopSimulator();
        const int code = CQVXConfigurationApp::OnExit();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return code;
    }

private:
    bool StartSimulator()
    {
        char* args[] = {const_cast<char*>(QVX_SIM), const_cast<char*>("--com"), const_cast<char*>("1"),
                        const_cast<char*>("--pace"), const_cast<char*>("19200"), nullptr};
        if (posix_spawn(&sim, QVX_SIM, nullptr, nullptr, args, environ) != 0)
            return false;
        for (int i = 0; i < 200 && !std::filesystem::exists(dir + "/ports/com1"); ++i)
            wxMilliSleep(10);
        return std::filesystem::exists(dir + "/ports/com1");
    }

    void StopSimulator()
    {
        if (sim > 0) {
            kill(sim, SIGTERM);
            waitpid(sim, nullptr, 0);
            sim = 0;
        }
    }

    // The requests the link sent since the last look: first attempts only.
    int NewTransactions()
    {
        std::vector<VeskTraceFrame> frames;
        trace.ReadNew(&frames);
        return int(std::count_if(frames.begin(), frames.end(),
                                 [](const VeskTraceFrame& f) { return f.kind == VESK_TRACE_TX && f.attempt <= 1; }));
    }

    static double FloorMs(int steps, int transactions)
    {
        return 600 + kCycles * 600.0 + (steps - 1 - kCycles) * 25.0 + transactions * 20.0;
    }

    void Poll()
    {
        CQVXConfigurationView* view = GetFormView();
        if (!view)
            return;
        if (!view->IsIdle()) {
            poll.StartOnce(measuring ? 100 : 5);
            return;
        }
        if (measuring)
            EndRun(view);
        if (done == 2 * runs) {
            Report();
            view->Engine().m_nOperation = OP_IDLE;
            GetTopWindow()->Close(true);
            return;
        }
        StartRun(view);
        poll.StartOnce(100);
    }

    void StartRun(CQVXConfigurationView* view)
    {
        plv = done < runs ? 1 : 2;
        CPageHart* hart = view->Pages().m_pageHart;
        hart->m_plvSheet->SetActivePage(plv == 1 ? static_cast<CPropertyPage*>(hart->m_pagePLV1)
                                                 : static_cast<CPropertyPage*>(hart->m_pagePLV2));
        NewTransactions();
        steps = 0;
        stopped = false;
        passesAtStart = view->Engine().m_nMonitorPasses;
        started = Clock::now();
        cpuStart = CpuSeconds();
        switchesStart = ThreadSwitches();
        measuring = true;
        wxCommandEvent command(wxEVT_MENU, ID_MONITORING_MONITOR);
        view->ProcessEvent(command);
    }

    void EndRun(CQVXConfigurationView* view)
    {
        measuring = false;
        const double wall = Ms(ended - started);
        const double cpu = CpuSeconds() - cpuStart;
        const long switched = ThreadSwitches() - switchesStart;
        const int transactions = NewTransactions();
        // The steps after the last cycle (the one the stop ends) are not in the floor.
        const double floor = FloorMs(steps - 1, transactions);
        Figures& f = window[plv - 1];
        f.ratios.push_back(wall / floor);
        f.cpus.push_back(cpu * 1000.0 / Ms(Clock::now() - started) * 100.0);
        f.switches.push_back(double(switched) / transactions);
        perCycle[plv - 1] = transactions / double(kCycles);
        floors[plv - 1] = floor;
        std::printf("window PLV %d run %d: wall %.0f ms, floor %.0f ms (%d steps, %d transactions), CPU %.2f %%, "
                    "%.1f switches per transaction, status \"%s\"\n",
                    plv, done % runs + 1, wall, floor, steps - 1, transactions, f.cpus.back(), f.switches.back(),
                    view->Engine().m_strProgramStatus.utf8_string().c_str());
        std::fflush(stdout);
        ++done;
    }

    // The same cycles by `qvx monitor`, each a process of its own; its
    // transactions are the window's for the same module (the same steps).
    void RunCommandLine(int module, Figures* f)
    {
        const std::string plvArg = std::to_string(module), cycles = std::to_string(kCycles);
        for (int run = 0; run < runs; ++run) {
            char* args[] = {const_cast<char*>(QVX_EXE),  const_cast<char*>("monitor"),       const_cast<char*>("--port"),
                            const_cast<char*>("1"),      const_cast<char*>("--cycles"),      const_cast<char*>(cycles.c_str()),
                            const_cast<char*>("--plv"),  const_cast<char*>(plvArg.c_str()),  const_cast<char*>("--quiet"),
                            nullptr};
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            const std::string out = dir + "/monitor.txt";
            posix_spawn_file_actions_addopen(&quiet, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const auto start = Clock::now();
            pid_t pid = 0;
            int status = -1;
            rusage usage{};
            if (posix_spawn(&pid, QVX_EXE, &quiet, nullptr, args, environ) == 0)
                wait4(pid, &status, 0, &usage);
            posix_spawn_file_actions_destroy(&quiet);
            const double wall = Ms(Clock::now() - start);
            const int transactions = int(perCycle[module - 1] * kCycles + 0.5);
            f->ratios.push_back(wall / floors[module - 1]);
            f->cpus.push_back((Seconds(usage.ru_utime) + Seconds(usage.ru_stime)) * 1000.0 / wall * 100.0);
            f->switches.push_back(double(usage.ru_nvcsw + usage.ru_nivcsw) / transactions);
            std::printf("qvx monitor --plv %d run %d: wall %.0f ms, CPU %.2f %%, %.1f switches per transaction%s\n",
                        module, run + 1, wall, f->cpus.back(), f->switches.back(),
                        WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : ", failed");
            std::fflush(stdout);
        }
    }

    void Report()
    {
        Figures cli[2];
        for (int module = 1; module <= 2; ++module)
            RunCommandLine(module, &cli[module - 1]);
        std::printf("figures as min / median / max over %d runs of %d cycles each\n", runs, kCycles);
        for (int module = 1; module <= 2; ++module) {
            const Figures& w = window[module - 1];
            std::printf("window PLV %d  wall %s x floor, CPU %s %% of a core, %s switches per transaction\n", module,
                        Spread(w.ratios, "%.3f").c_str(), Spread(w.cpus, "%.2f").c_str(),
                        Spread(w.switches, "%.1f").c_str());
            // qvx's wall, from its start to its exit, against the floor of
            // the window's cycles.
            std::printf("qvx    PLV %d  wall %s x floor, CPU %s %% of a core, %s switches per transaction\n", module,
                        Spread(cli[module - 1].ratios, "%.3f").c_str(), Spread(cli[module - 1].cpus, "%.2f").c_str(),
                        Spread(cli[module - 1].switches, "%.1f").c_str());
        }
        std::fflush(stdout);
    }

    std::string dir;
    pid_t sim = 0;
    int runs = 3;
    int done = 0;
    int plv = 1;
    wxTimer poll;
    CVeskTraceReader trace;
    bool measuring = false, inStep = false, stopped = false;
    int steps = 0;
    std::uint64_t passesAtStart = 0;
    Clock::time_point started, ended;
    double cpuStart = 0;
    long switchesStart = 0;
    Figures window[2];
    double perCycle[2] = {};
    double floors[2] = {};
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
