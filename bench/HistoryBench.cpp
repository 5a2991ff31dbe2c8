// The history with 100 000 operations: how long listing one device's
// history takes (the query, and `qvx history --device ID --json` as a
// process), and how long the History window takes from File, History... to
// painted, for a history spread over 100 devices and for one device that
// holds all of it.
//
//   qvx-history-bench [RUNS]        (needs an X display, e.g. under xvfb-run)
#include "history/History.h"
#include "ui/dialogs/CHistoryWindow.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Counts up to the moment of the call, so whatever runs between the work and this call is timed
// too.
double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Takes the times by value, so sorting leaves the caller's vector alone. It must not be empty:
// front() and back() are read unchecked. With an even count the median is the upper middle value,
// for 10 runs the sixth smallest.
void Report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s min %7.1f  median %7.1f  max %7.1f ms\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

// Fills the history with `operations` finished uploads over `devices`.
bool Fill(CHistoryDatabase& db, int operations, int devices)
{
    HistoryStart start;
    start.operation = HistoryOperation::Upload;
    start.user = "bench";
    start.host = history::HostName();
    start.program = "qvx";
    start.version = QVX_VERSION;
    start.comPort = 3;
    start.portDevice = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    const std::vector<std::uint8_t> config(kConfigBytes, 7);
    // Operations start one minute apart and end just before now: 100000 of them reach back about
    // 69 days, and the last starts a minute ago, so none lies in the future.
    const std::int64_t base = history::NowMs() - std::int64_t(operations) * 60000;
    db.Transaction(true);
    for (int i = 0; i < operations; ++i) {
        start.started = base + std::int64_t(i) * 60000;
        const std::int64_t row = db.Begin(start);
        HistoryDeviceSeen seen;
        // Devices take turns. With 100 devices, operation 250 goes to id 1050 with tag QVX-50, and
        // each device gets 1000 operations; with one device every row has id 1000.
        seen.deviceId = static_cast<std::uint32_t>(1000 + i % devices);
        seen.tag = "QVX-" + std::to_string(i % devices);
        // A zero row means that Begin failed, and the first failing call ends the fill. Each
        // upload finishes 3.5 s after its start, well before the next one begins.
        if (!row || !db.SetDevice(row, seen, start.started) || !db.SetConfig(row, config) ||
            !db.Finish(row, HistoryOutcome::Done, "", start.started + 3500, false))
            return false;
    }
    return db.Transaction(false);
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0, which is raised to 1, so Report never gets an empty
    // vector.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fputs("qvx-history-bench: no display\n", stderr);
        return 1;
    }
    char pattern[] = "/tmp/qvx-history-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string home = pattern;
    // Set before the first use of the history settings and database, and inherited by the qvx
    // processes started below.
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    history::Settings settings;
    settings.record = true;
    history::Configure(settings);

    auto* parent = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(200, 100));
    parent->Show();
    struct Layout {
        const char* name;
        int devices;
    };
    for (const Layout layout : {Layout{"100 devices x 1000", 100}, Layout{"1 device x 100000", 1}}) {
        // The second layout must start empty. With the first one's rows left in place, id 1000
        // would hold 101000 operations and the row count check below would end the bench.
        history::Close();
        std::filesystem::remove_all(home + "/.local");
        CHistoryDatabase* db = history::Database();
        const auto filling = Clock::now();
        if (!db || !Fill(*db, 100000, layout.devices)) {
            std::fprintf(stderr, "qvx-history-bench: filling failed: %s\n", db ? db->LastError().c_str() : "no db");
            return 1;
        }
        std::printf("%s: 100000 operations written in %.0f ms, file %.1f MB\n", layout.name, Ms(filling),
                    std::filesystem::file_size(db->Path()) / 1e6);
        // The device seen last, as the window shows it first.
        const std::uint32_t device = db->Devices().front().deviceId;
        std::vector<double> query, process, window;
        for (int r = 0; r < runs; ++r) {
            auto t = Clock::now();
            HistoryFilter filter;
            filter.deviceId = device;
            filter.newestFirst = true;
            // The returned entries are a temporary freed at the end of this statement, so the
            // query time includes releasing them.
            const size_t rows = db->Entries(filter).size();
            query.push_back(Ms(t));
            if (rows != size_t(100000 / layout.devices))
                return 1;

            t = Clock::now();
            // The time covers the shell, the start of qvx and writing the JSON to a file; no
            // terminal output slows it.
            const std::string command =
                std::string("'") + QVX_EXE + "' history --device " + std::to_string(device) + " --json > '" + home +
                "/out.json'";
            if (std::system(command.c_str()) != 0)
                return 1;
            process.push_back(Ms(t));

            t = Clock::now();
            CHistoryWindow* shown = CHistoryWindow::ShowFor(parent, CHistoryHooks());
            shown->Update();
            // No main loop runs here, so pending events are handled only by this call. It comes
            // before the clock is read so that their work counts.
            wxTheApp->Yield(true);
            window.push_back(Ms(t));
            // Closing happens after the time is taken and is not part of the figure.
            shown->Destroy();
            wxTheApp->Yield(true);
        }
        Report((std::string(layout.name) + ": one device's history, the query").c_str(), query);
        Report((std::string(layout.name) + ": qvx history --device ID --json").c_str(), process);
        Report((std::string(layout.name) + ": History window opened and painted").c_str(), window);
    }
    parent->Destroy();
    history::Close();
    std::filesystem::remove_all(home);
    wxEntryCleanup();
    return 0;
}
