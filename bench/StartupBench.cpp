// Start-up to the first painted main window. The driver starts the real
// program (this binary in child mode: the program's own application class
// with a paint watcher) several times in fresh processes, each with its own
// settings folder, and reports how long each took from the spawn to the
// first paint of the main window.
//
//   qvx-startup-bench [RUNS]        (needs an X display, e.g. under xvfb-run)
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"

#include <wx/eventfilter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Child: the program as a user starts it, ending right after the first
// paint of its main window, printing when that was.
class CPaintWatcher : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (m_seen || event.GetEventType() != wxEVT_PAINT)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!window || !dynamic_cast<CMainFrame*>(wxGetTopLevelParent(window)))
            return Event_Skip;
        m_seen = true;
        std::printf("painted %lld\n", MonotonicNs());
        std::fflush(stdout);
        wxTheApp->CallAfter([] {
            if (CQVXConfigurationView* view = TheApp()->GetFormView())
                view->m_nOperation = OP_IDLE;
            if (wxWindow* frame = wxTheApp->GetTopWindow())
                frame->Close(true);
        });
        return Event_Skip;
    }

private:
    bool m_seen = false;
};

class CBenchApp : public CQVXConfigurationApp {
public:
    bool OnInit() override
    {
        wxEvtHandler::AddFilter(&m_watcher);
        return CQVXConfigurationApp::OnInit();
    }
    int OnExit() override
    {
        wxEvtHandler::RemoveFilter(&m_watcher);
        return CQVXConfigurationApp::OnExit();
    }

private:
    CPaintWatcher m_watcher;
};

int RunChild(int argc, char** argv)
{
    wxApp::SetInstance(new CBenchApp);
    return wxEntry(argc, argv);
}

// One start: spawn, read the child's paint time, wait for its end.
double StartOnce(const char* self, const std::string& home)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    char* childArgs[] = {const_cast<char*>(self), const_cast<char*>("--child"), nullptr};
    const long long spawned = MonotonicNs();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, self, &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long painted = 0;
    const size_t at = text.find("painted ");
    if (at == std::string::npos || std::sscanf(text.c_str() + at, "painted %lld", &painted) != 1)
        return -1;
    return (painted - spawned) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(1, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    char pattern[] = "/tmp/qvx-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = StartOnce("/proc/self/exe", pattern);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: the program did not paint its window\n", i + 1);
            return 1;
        }
        times.push_back(ms);
        std::printf("run %2d: %7.1f ms\n", i + 1, ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to first painted window over %d runs: min %.1f ms, median %.1f ms, max %.1f ms "
                "(target: under 1000 ms)\n",
                runs, times.front(), times[times.size() / 2], times.back());
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
