// The floor of the start-up bench: the least a wxWidgets program on GTK does
// to put a window on the screen (a frame with a menu bar, a panel and a
// status bar), built with the program's own flags. Like the program in the
// bench's child mode it prints when its frame first painted and its resident
// memory half a second later, then ends.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdlib>

#include <cstdio>
#include <ctime>

namespace {

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long ResidentKb()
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

}  // namespace

class CFloorApp : public wxApp {
public:
    // As the program does: no GL probe when the display opens (Mesa's
    // software renderer would otherwise be loaded for nothing).
    CFloorApp() { setenv("GDK_GL", "disable", 0); }

    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Floor", wxDefaultPosition, wxSize(970, 850));
        auto* menu = new wxMenu;
        menu->Append(wxID_EXIT);
        auto* bar = new wxMenuBar;
        bar->Append(menu, "&File");
        frame->SetMenuBar(bar);
        frame->CreateStatusBar();
        auto* panel = new wxPanel(frame);
        panel->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent& event) {
            event.Skip();
            if (m_seen)
                return;
            m_seen = true;
            std::printf("painted %lld\n", MonotonicNs());
            std::fflush(stdout);
            m_idle.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) {
                std::printf("rss %ld\n", ResidentKb());
                std::fflush(stdout);
                frame->Close(true);
            });
            m_idle.StartOnce(500);
        });
        frame->Show();
        return true;
    }

private:
    bool m_seen = false;
    wxTimer m_idle;
};

wxIMPLEMENT_APP(CFloorApp);
