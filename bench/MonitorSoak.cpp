// Monitoring from the window for a long time against an in-process simulator
// that now and then answers one request on a random point with a random
// fault. After each failure the boxes are answered OK and monitoring is
// started again, as a user would. Reports the monitoring cycles (device type
// reads), the failures, and the process's resident size and open descriptors
// at the start, each minute and at the end: none of them should grow.
//
//   qvx-monitor-soak [MINUTES]       (default 10; needs an X display, e.g. under xvfb-run)
#include "bench/BenchHome.h"
#include "engine/PointMap.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "sim/QvxSimulator.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"

#include <wx/log.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

long RssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long OpenFds()
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count - 1;   // the iterator's own descriptor
}

class CSoakApp : public CQVXConfigurationApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        minutes = argc > 1 ? std::max(1, std::atoi(argv[1].utf8_string().c_str())) : 10;
        argc = 1;
        if (!Prepare() || !CQVXConfigurationApp::OnInit())
            return false;
        if (CQVXConfigurationView* view = GetFormView())
            view->SetClosePumpTime(0);
        SetMessageBoxHandler([this](const std::string& text, const std::string&, unsigned type) {
            if ((type & 0xF) == MB_YESNO)
                return IDYES;
            ++boxes;
            if (text == "Upload Failure!!!")
                ++failures;
            std::printf("box \"%s\" after %s\n", text.c_str(), lastFault.c_str());
            return IDOK;
        });
        started = Clock::now();
        poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        poll.Start(50);
        faults.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { InjectFault(); });
        faults.Start(3000);
        return true;
    }

    int OnExit() override
    {
        poll.Stop();
        faults.Stop();
        sim.reset();
        const int code = CQVXConfigurationApp::OnExit();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return code;
    }

private:
    bool Prepare()
    {
        dir = MakeBenchHome("monitor-soak");
        if (dir.empty())
            return false;
        qvxsim::Options options;
        options.comNumber = 1;
        options.portsDir = dir + "/ports";
        // The simulator lives in this process: its frame log would be counted
        // as the program's memory.
        options.keepFrames = false;
        sim = std::make_unique<qvxsim::Simulator>(options);
        return sim->Start();
    }

    // A one-shot fault on a point monitoring reads: identity, status, enables
    // or a channel.
    void InjectFault()
    {
        static const Point points[] = {PT_DEVICE_TYPE, PT_DEVICE_ID, PT_DEVICE_STATUS, PT_PLV1_DISABLED,
                                       PT_PLV1_VALUE + 2, PT_PLV1_STATUS + 5, PT_PLV1_VALUE + 11};
        static const qvxsim::FaultKind kinds[] = {
            qvxsim::FaultKind::Silence,     qvxsim::FaultKind::ErrorCode, qvxsim::FaultKind::BadChecksum,
            qvxsim::FaultKind::Truncated,   qvxsim::FaultKind::Overlong,  qvxsim::FaultKind::Garbage,
            qvxsim::FaultKind::Delay,       qvxsim::FaultKind::WrongLength};
        qvxsim::Fault fault;
        static const char* const names[] = {"silence", "error code", "bad checksum", "truncated",
                                            "overlong", "garbage", "delay", "wrong length"};
        const std::size_t kind = random() % std::size(kinds);
        fault.kind = kinds[kind];
        fault.code = static_cast<uint8_t>(1 + random() % 8);
        fault.count = 1 + static_cast<unsigned>(random() % 3);
        fault.delayMs = 700;
        fault.times = 1;
        sim->ClearFaults();
        const Point point = points[random() % std::size(points)];
        sim->SetFault(point, fault);
        char text[96];
        std::snprintf(text, sizeof text, "%s (code %u, count %u) on point 0x%04X",
                      names[kind],
                      fault.code, fault.count, point);
        lastFault = text;
        ++injected;
    }

    void Poll()
    {
        CQVXConfigurationView* view = GetFormView();
        if (!view)
            return;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        if (!reportedStart && view->IsIdle()) {
            reportedStart = true;
            Report("start");
        }
        if (elapsed >= 60.0 * (reportedMinutes + 1) && reportedMinutes < minutes) {
            ++reportedMinutes;
            Report(("minute " + std::to_string(reportedMinutes)).c_str());
        }
        if (elapsed >= 60.0 * minutes) {
            // Stopped as a user would, and closed only once idle: this timer
            // also fires inside a transfer's wait, where the window must stay.
            if (!ending) {
                ending = true;
                faults.Stop();
                sim->ClearFaults();
                view->Engine().OnStop();
            }
            if (!view->IsIdle())
                return;
            poll.Stop();
            Report("end");
            GetTopWindow()->Close(true);
            return;
        }
        // Monitoring (re)started whenever the program is idle.
        if (view->IsIdle()) {
            ++monitorStarts;
            wxCommandEvent command(wxEVT_MENU, ID_MONITORING_MONITOR);
            view->ProcessEvent(command);
        }
    }

    void Report(const char* when)
    {
        if (!startRss) {
            startRss = RssKb();
            startFds = OpenFds();
        }
        std::printf("%-9s cycles %u, failures %u (boxes %u, monitor starts %u, faults injected %u), "
                    "VmRSS %ld kB (start %ld), fds %ld (start %ld)\n",
                    when, sim->RequestCount(PT_DEVICE_TYPE), failures, boxes, monitorStarts, injected, RssKb(),
                    startRss, OpenFds(), startFds);
        std::fflush(stdout);
    }

    std::string dir;
    std::string lastFault = "none";
    std::unique_ptr<qvxsim::Simulator> sim;
    int minutes = 10;
    int reportedMinutes = 0;
    bool reportedStart = false;
    bool ending = false;
    unsigned failures = 0, boxes = 0, monitorStarts = 0, injected = 0;
    long startRss = 0, startFds = 0;
    Clock::time_point started;
    wxTimer poll;
    wxTimer faults;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CSoakApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
