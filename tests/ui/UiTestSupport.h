// Fixtures of the window tests: a fresh home, settings and runtime folder per
// test, the program started and ended through its application object, the
// event loop run until something happened, and modal dialogs answered by a
// script.
#pragma once

#include "tests/client/MessageBoxRecorder.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/CQVXConfigurationView.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <functional>
#include <string>
#include <vector>

// Runs the event loop until done() holds or the time is up; answers done().
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// The same, asking done() after every single dispatch, for a state that
// lasts only until the next timer event (one step of an operation): a pass
// of RunEventsUntil on a slow machine may run two of them.
bool RunEachEventUntil(const std::function<bool()>& done, int timeoutMs = 3000);
void RunEventsFor(int milliseconds);

// After the events of a moment, saves what the X server shows of the window
// (client area and children) as a PNG file.
void Capture(wxWindow* window, const std::string& file);

// The text a field shows: an edit's, or a display field's (the read-only
// multi-line ones); "(no field)" for anything else.
wxString FieldText(wxWindow* field);

// The desktop font ("Sans N") while it lives, as a settings daemon changes
// it; windows and templates built meanwhile take their sizes from it.
class DesktopFontSize {
public:
    explicit DesktopFontSize(int points);
    ~DesktopFontSize();
    DesktopFontSize(const DesktopFontSize&) = delete;
    DesktopFontSize& operator=(const DesktopFontSize&) = delete;

private:
    char* m_previous = nullptr;
};

// Calls script(dialog) once the next modal dialog is showing.
class ModalScript : public wxModalDialogHook {
public:
    explicit ModalScript(std::function<void(wxDialog*)> script);
    ~ModalScript() override;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_script;
};

// Presses a dialog's button as a click would.
void ClickButton(wxWindow* dialog, int windowId);
// Sends Escape to a dialog as the keyboard would.
void PressEscape(wxWindow* dialog);

// A test in a home of its own: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// point into a fresh folder, removed afterwards.
class FreshHome : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file's text ("" when there is none); writes one.
    std::string ReadSettings() const;
    void WriteSettings(const std::string& text) const;

    std::string m_home;
    MessageBoxRecorder m_boxes;
};

// The program started (InitInstance with args) and ended in TearDown.
class RunningProgram : public FreshHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program; false when its start-up refused.
    bool Start(const std::vector<wxString>& args = {});
    // Ends the start-up upload as Stop and the next tick would.
    void BecomeIdle();
    // Closes the window and runs the exit steps.
    void Stop();

    CQVXConfigurationApp& App() { return *TheApp(); }
    CMainFrame* Frame() const;
    CQVXConfigurationView* View() const;

private:
    bool m_started = false;
};
