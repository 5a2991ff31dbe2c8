// Start-up to the first painted main window. The driver starts the real
// program (this binary in child mode: the program's own application class
// with a paint watcher) several times in fresh processes, each with its own
// settings folder, and reports how long each took from the spawn to the
// first paint of the main window, and the program's resident memory half a
// second after that paint, idle. Then it writes a PDF of a configuration
// file (--pdf) as many times and reports how long the process lives on
// after the PDF is on disk.
// The floor is a minimal wxWidgets program built with the same flags
// (qvx-startup-floor), started in turn with the program in the same run; its
// start-up and idle memory are what the program's are given as ratios to.
// With --before, another build's bench in child mode (the program as it was)
// takes its turn as well, for before and after side by side.
//
//   qvx-startup-bench [RUNS] [--before OTHER-BUILD/bin/qvx-startup-bench]
//                                   (needs an X display, e.g. under xvfb-run)
#include "config/CQVXConfigurationDoc.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"

#include <wx/eventfilter.h>
#include <wx/timer.h>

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
        m_idle.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            std::printf("rss %ld\n", ResidentKb());
            std::fflush(stdout);
            if (CQVXConfigurationView* view = TheApp()->GetFormView())
                view->Engine().m_nOperation = OP_IDLE;
            if (wxWindow* frame = wxTheApp->GetTopWindow())
                frame->Close(true);
        });
        m_idle.StartOnce(500);
        return Event_Skip;
    }

private:
    static long ResidentKb()
    {
        FILE* status = std::fopen("/proc/self/status", "r");
        long kb = -1;
        char line[256];
        while (status && std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
                break;
        if (status)
            std::fclose(status);
        return kb;
    }

    bool m_seen = false;
    wxTimer m_idle;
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

struct Start {
    double paintMs = -1;
    double rssMb = -1;
};

// One start: spawn `program` (with `--child` for a bench binary), read its
// paint time and memory, wait for its end.
Start StartOnce(const char* program, bool child, const std::string& home)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("QVX_LOCK_DIR", home.c_str(), 1);
    char* childArgs[] = {const_cast<char*>(program), child ? const_cast<char*>("--child") : nullptr, nullptr};
    const long long spawned = MonotonicNs();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program, &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        return {};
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
        return {};
    Start start;
    start.paintMs = (painted - spawned) / 1e6;
    long kb = 0;
    if (const size_t rss = text.find("rss "); rss != std::string::npos && std::sscanf(text.c_str() + rss, "rss %ld", &kb) == 1)
        start.rssMb = kb / 1024.0;
    return start;
}

// One --pdf run: how long after the PDF appeared the process ended; -1 when
// it failed.
double PdfOnce(const char* self, const std::string& home, const std::string& cfg)
{
    const std::string pdf = home + "/out.pdf";
    std::filesystem::remove(pdf);
    char* childArgs[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>("--pdf"),
                         const_cast<char*>(pdf.c_str()), const_cast<char*>(cfg.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, childArgs, environ) != 0)
        return -1;
    long long written = 0;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        const long long now = MonotonicNs();
        // The PDF counts as written once it has its end marker.
        if (!written && std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) {
            FILE* file = std::fopen(pdf.c_str(), "rb");
            char tail[64] = {};
            if (file && std::fseek(file, -static_cast<long>(sizeof tail - 1), SEEK_END) == 0)
                std::fread(tail, 1, sizeof tail - 1, file);
            if (file)
                std::fclose(file);
            if (memmem(tail, sizeof tail, "%%EOF", 5))
                written = now;
        }
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 && written ? (now - written) / 1e6 : -1;
        usleep(1000);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Spread(std::vector<double> values, const char* format)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const std::string three = std::string(format) + " / " + format + " / " + format;
    char text[160];
    std::snprintf(text, sizeof text, three.c_str(), values.front(), median, values.back());
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        // The program's own arguments follow the switch.
        argv[1] = argv[0];
        return RunChild(argc - 1, argv + 1);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const char* before = argc > 3 && std::strcmp(argv[2], "--before") == 0 ? argv[3] : nullptr;
    char pattern[] = "/tmp/qvx-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    // The starts take turns, so that a busy moment of the machine falls on each alike.
    struct Contender {
        const char* name;
        const char* program;
        bool child;
        std::vector<double> times, memory;
    };
    std::vector<Contender> contenders = {{"floor", QVX_STARTUP_FLOOR, false, {}, {}},
                                         {"program", "/proc/self/exe", true, {}, {}}};
    if (before)
        contenders.push_back({"before", before, true, {}, {}});
    for (int i = 0; i < runs; ++i) {
        for (Contender& c : contenders) {
            const Start start = StartOnce(c.program, c.child, pattern);
            if (start.paintMs < 0) {
                std::fprintf(stderr, "run %d: %s did not paint its window\n", i + 1, c.program);
                return 1;
            }
            c.times.push_back(start.paintMs);
            c.memory.push_back(start.rssMb);
            std::printf("run %2d %-7s: %7.1f ms, %.1f MB resident\n", i + 1, c.name, start.paintMs, start.rssMb);
        }
    }
    std::vector<double> lingers;
    // A configuration file with the record's default fields.
    const std::string cfg = std::string(pattern) + "/bench.cfg";
    {
        const CQVXConfigurationDoc::FileImage image = CQVXConfigurationDoc().GetFileImage();
        FILE* file = std::fopen(cfg.c_str(), "wb");
        if (!file || std::fwrite(image.data(), 1, image.size(), file) != image.size()) {
            std::fprintf(stderr, "could not write %s\n", cfg.c_str());
            return 1;
        }
        std::fclose(file);
    }
    for (int i = 0; i < runs; ++i) {
        const double ms = PdfOnce("/proc/self/exe", pattern, cfg);
        if (ms < 0) {
            std::fprintf(stderr, "pdf run %d: no PDF or a failed exit\n", i + 1);
            return 1;
        }
        lingers.push_back(ms);
        std::printf("pdf run %2d: ended %.0f ms after the PDF was written\n", i + 1, ms);
    }
    std::printf("figures as min / median / max over %d runs each\n", runs);
    const double floorMs = Median(contenders[0].times), floorMb = Median(contenders[0].memory);
    std::printf("floor: minimal wx program       %s ms, %s MB resident\n", Spread(contenders[0].times, "%.1f").c_str(),
                Spread(contenders[0].memory, "%.1f").c_str());
    for (size_t i = 1; i < contenders.size(); ++i) {
        const Contender& c = contenders[i];
        std::printf("%-7s start-up to first paint %s ms = %.2f x floor (target <= 1.5)\n", c.name,
                    Spread(c.times, "%.1f").c_str(), Median(c.times) / floorMs);
        std::printf("%-7s resident memory, idle   %s MB = %.2f x floor (target <= 60 MB)\n", c.name,
                    Spread(c.memory, "%.1f").c_str(), Median(c.memory) / floorMb);
    }
    std::printf("--pdf, end after the PDF          %s ms (target <= 400 ms)\n", Spread(lingers, "%.0f").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
