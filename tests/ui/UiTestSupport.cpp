/*
 * Drives wx and GTK directly so tests can run the program in-process. Waiting is done by pumping
 * events until a condition holds, and the other helpers build on that: captures let painting
 * settle first, and ending the program pumps until its windows are gone. The fixtures layer on
 * each other: the home folder and environment come first, then the program is started in them, and
 * teardown goes in reverse. Dialog scripts are queued from the modal hook and run inside the
 * dialog's own loop.
 */
#include "tests/ui/UiTestSupport.h"

#include "engine/Globals.h"
#include "ui/kit/CDisplayField.h"

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <glib.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

// The condition is asked before the clock, so one that already holds gives true without
// dispatching anything.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > timeoutMs)
            return false;
        // With true, a yield inside another yield returns quietly instead of asserting.
        wxTheApp->Yield(true);
        // Yield leaves idle work undone; windows waiting for deferred deletion are deleted here.
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
    return true;
}

bool RunEachEventUntil(const std::function<bool()>& done, int timeoutMs)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > timeoutMs)
            return false;
        // FALSE keeps the iteration from blocking, so the timeout is still checked; the sleep
        // comes only when nothing was dispatched.
        if (!g_main_context_iteration(nullptr, FALSE))
            wxMilliSleep(1);
    }
    return true;
}

void RunEventsFor(int milliseconds)
{
    RunEventsUntil([] { return false; }, milliseconds);
}

wxString FieldText(wxWindow* field)
{
    if (auto* display = dynamic_cast<CDisplayField*>(field))
        return display->GetValue();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(field))
        return edit->GetValue();
    return "(no field)";
}

void Capture(wxWindow* window, const std::string& file)
{
    RunEventsFor(300);
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    ASSERT_NE(gdkWindow, nullptr);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow),
                                                    gdk_window_get_height(gdkWindow));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(picture);
}

DesktopFontSize::DesktopFontSize(int points)
{
    // The string returned is a copy this object owns until the destructor frees it.
    g_object_get(gtk_settings_get_default(), "gtk-font-name", &m_previous, nullptr);
    const std::string name = "Sans " + std::to_string(points);
    g_object_set(gtk_settings_get_default(), "gtk-font-name", name.c_str(), nullptr);
}

DesktopFontSize::~DesktopFontSize()
{
    g_object_set(gtk_settings_get_default(), "gtk-font-name", m_previous, nullptr);
    g_free(m_previous);
}

ModalScript::ModalScript(std::function<void(wxDialog*)> script) : m_script(std::move(script))
{
    Register();
}

ModalScript::~ModalScript()
{
    Unregister();
}

// wxID_NONE lets the dialog show as usual; any other value would become its result without showing
// it.
int ModalScript::Enter(wxDialog* dialog)
{
    if (m_script) {
        // Taken out before it runs, so a second dialog, even one the script opens, doesn't run it
        // again.
        auto script = std::move(m_script);
        m_script = nullptr;
        // Run once the modal loop is going, as a user's input would.
        dialog->CallAfter([script, dialog] { script(dialog); });
    }
    return wxID_NONE;
}

// The handlers run before this returns; no pointer or focus is involved.
void ClickButton(wxWindow* dialog, int windowId)
{
    wxCommandEvent click(wxEVT_BUTTON, windowId);
    click.SetEventObject(dialog->FindWindow(windowId));
    dialog->GetEventHandler()->ProcessEvent(click);
}

void PressEscape(wxWindow* dialog)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(key);
}

void FreshHome::SetUp()
{
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/qvx-ui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_home = pattern;
    std::filesystem::create_directories(m_home + "/run");
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_home + "/run").c_str(), 1);
    // The single-copy lock of the test's own, not the user's.
    setenv("QVX_LOCK_DIR", (m_home + "/run").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_home + "/.cache").c_str(), 1);
}

void FreshHome::TearDown()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
}

// A file that can't be opened adds nothing to the stream, which gives "".
std::string FreshHome::ReadSettings() const
{
    std::ifstream in(CQVXConfigurationApp::SettingsPath().utf8_string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void FreshHome::WriteSettings(const std::string& text) const
{
    const std::filesystem::path path(CQVXConfigurationApp::SettingsPath().utf8_string());
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void RunningProgram::SetUp()
{
    FreshHome::SetUp();
    // As in a new process: no port until start-up reads it.
    g_nCommPort = 0;
}

void RunningProgram::TearDown()
{
    // Before the folder goes, since the exit steps still run in this home.
    Stop();
    FreshHome::TearDown();
}

bool RunningProgram::Start(const std::vector<wxString>& args)
{
    // Set before start-up, so a refused start also gets its exit steps in Stop.
    m_started = true;
    wxArrayString list;
    for (const wxString& arg : args)
        list.push_back(arg);
    const bool started = App().InitInstance(list);
    // Nothing is left to run out when a test's window closes.
    if (CQVXConfigurationView* view = View())
        view->SetClosePumpTime(0);
    return started;
}

CQVXConfigurationView* RunningProgram::View() const
{
    return TheApp()->GetFormView();
}

void RunningProgram::BecomeIdle()
{
    if (CQVXConfigurationView* view = View()) {
        // The tick is called by hand, so nothing waits for the real timer.
        view->Engine().OnStop();
        view->Engine().OnTimer(view->Engine().m_nTimerId);
    }
}

void RunningProgram::Stop()
{
    if (!m_started)
        return;
    // Cleared first: a test may call Stop itself, and TearDown's call then does nothing.
    m_started = false;
    if (CMainFrame* frame = Frame()) {
        if (CQVXConfigurationView* view = View())
            view->Engine().m_nOperation = OP_IDLE;
        frame->Close(true);
        // Close only schedules the frame's deletion; it leaves this list when idle processing
        // deletes it. After the default 3000 ms the exit steps run regardless.
        RunEventsUntil([] { return wxTopLevelWindows.empty(); });
    }
    App().SetTopWindow(nullptr);
    App().ExitInstance();
}

CMainFrame* RunningProgram::Frame() const
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<CMainFrame*>(window))
            if (!frame->IsBeingDeleted() && !wxPendingDelete.Member(frame))
                return frame;
    return nullptr;
}
