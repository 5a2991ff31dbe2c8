// A full Upload at 19200 baud, started from the window as a user would,
// against the simulator in a process of its own pacing both directions at
// the line rate. Reports the wall time against the floor the line and the
// step pacing allow, the program's CPU time as a share of the wall time,
// and the largest gap of a 10 ms probe timer while the link waits. Then the
// same Upload as many times by the command line, `qvx upload`, each a process
// of its own, timed from its start to its exit, beside the window's figure.
//
//   qvx-upload-bench [RUNS]          (needs an X display, e.g. under xvfb-run)
#include "bench/BenchHome.h"
#include "engine/OperationCodes.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"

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

constexpr unsigned kBaud = 19200;

// The upload's transactions as (request bytes, reply bytes): device type,
// status, identity (5), tag, enables (2), 32 channels (status word and value),
// retries, alarms (6), MODBUS (5 bytes and the float).
double FloorMs()
{
    std::vector<std::pair<int, int>> transactions = {{4, 6}, {4, 7}, {4, 7}, {4, 6}, {4, 6}, {4, 7}, {4, 7},
                                                     {4, 12}, {4, 5}, {4, 5}};
    for (int c = 0; c < 32; ++c) {
        transactions.push_back({4, 6});
        transactions.push_back({4, 8});
    }
    transactions.push_back({4, 5});
    for (int i = 0; i < 6 + 5; ++i)
        transactions.push_back({4, 5});
    transactions.push_back({4, 8});
    double ms = 600 + 43 * 25;
    for (const auto& [request, reply] : transactions)
        ms += (request + reply) * 10.0 * 1000.0 / kBaud + 20;
    return ms;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class CBenchApp : public CQVXConfigurationApp {
public:
    bool OnInit() override
    {
        // wx's own complaints go to the terminal, not into a box nobody answers.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        runs = argc > 1 ? std::max(1, std::atoi(argv[1].utf8_string().c_str())) : 3;
        argc = 1;   // the program itself gets no arguments
        if (!Prepare() || !CQVXConfigurationApp::OnInit())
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
                largestGap = std::max(largestGap, std::chrono::duration<double, std::milli>(now - lastProbe).count());
            lastProbe = now;
        });
        probe.Start(10);
        // Polled by a timer, so that the event loop runs in between.
        poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { measuring ? Wait() : NextRun(); });
        poll.StartOnce(5);
        return true;
    }

    int OnExit() override
    {
        probe.Stop();
        poll.Stop();
        if (sim > 0) {
            kill(sim, SIGTERM);
            waitpid(sim, nullptr, 0);
        }
        const int code = CQVXConfigurationApp::OnExit();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return code;
    }

private:
    // A registration and a ports folder of its own, and the simulator on COM 1.
    bool Prepare()
    {
        dir = MakeBenchHome("upload-bench");
        if (dir.empty())
            return false;
        const std::string ports = dir + "/ports";
        char* simArgs[] = {const_cast<char*>(QVX_SIM), const_cast<char*>("--com"), const_cast<char*>("1"),
                           const_cast<char*>("--pace"), const_cast<char*>("19200"), nullptr};
        if (posix_spawn(&sim, QVX_SIM, nullptr, nullptr, simArgs, environ) != 0)
            return false;
        for (int i = 0; i < 200 && !std::filesystem::exists(ports + "/com1"); ++i)
            wxMilliSleep(10);
        return std::filesystem::exists(ports + "/com1");
    }

    void NextRun()
    {
        CQVXConfigurationView* view = GetFormView();
        if (!view || !view->IsIdle()) {
            // The start-up upload first; it is not measured.
            poll.StartOnce(5);
            return;
        }
        if (done == runs) {
            Report();
            view->m_nOperation = OP_IDLE;
            GetTopWindow()->Close(true);
            return;
        }
        started = Clock::now();
        cpuStart = CpuSeconds();
        largestGap = 0;
        lastProbe = started;
        measuring = true;
        wxCommandEvent command(wxEVT_MENU, ID_TRANSFER_UPLOAD);
        view->ProcessEvent(command);
        poll.StartOnce(1);
    }

    void Wait()
    {
        CQVXConfigurationView* view = GetFormView();
        if (!view->IsIdle()) {
            poll.StartOnce(1);
            return;
        }
        measuring = false;
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        walls.push_back(wall);
        cpus.push_back((CpuSeconds() - cpuStart) * 1000.0 / wall * 100.0);
        gaps.push_back(largestGap);
        std::fflush(stdout);
        std::printf("run %d: wall %.0f ms, CPU %.1f %%, largest probe gap %.1f ms, status \"%s\"\n", done + 1, wall,
                    cpus.back(), largestGap, view->m_strProgramStatus.utf8_string().c_str());
        ++done;
        poll.StartOnce(5);
    }

    void Report()
    {
        const double floor = FloorMs();
        const double wall = *std::min_element(walls.begin(), walls.end());
        std::printf("floor %.0f ms; best wall %.0f ms = %.3f x floor (target <= 1.05); "
                    "CPU at most %.1f %% (target <= 5 %%); probe gap at most %.1f ms (target <= 30 ms)\n",
                    floor, wall, wall / floor, *std::max_element(cpus.begin(), cpus.end()),
                    *std::max_element(gaps.begin(), gaps.end()));
        std::vector<double> cliWalls;
        for (int run = 0; run < runs; ++run) {
            char* args[] = {const_cast<char*>(QVX_EXE), const_cast<char*>("upload"), const_cast<char*>("--port"),
                            const_cast<char*>("1"), const_cast<char*>("--quiet"), nullptr};
            const auto start = Clock::now();
            pid_t pid = 0;
            int status = -1;
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
            if (posix_spawn(&pid, QVX_EXE, &quiet, nullptr, args, environ) == 0)
                waitpid(pid, &status, 0);
            posix_spawn_file_actions_destroy(&quiet);
            cliWalls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::printf("qvx upload run %d: wall %.0f ms, exit status %d\n", run + 1, cliWalls.back(),
                        WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        const double cliWall = *std::min_element(cliWalls.begin(), cliWalls.end());
        std::printf("qvx upload: best wall %.0f ms = %.3f x the window's best wall (same pacing: target <= 1.05)\n",
                    cliWall, cliWall / wall);
    }

    std::string dir;
    pid_t sim = 0;
    int runs = 3;
    int done = 0;
    wxTimer probe;
    wxTimer poll;
    bool measuring = false;
    Clock::time_point started, lastProbe;
    double cpuStart = 0;
    double largestGap = 0;
    std::vector<double> walls, cpus, gaps;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
