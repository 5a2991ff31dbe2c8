// The main window: menu 100, toolbar 100, accelerators 100 and the status
// bar with its Caps/Num/Scroll Lock indicators. Its client area is the form
// of CQVXConfigurationView. It handles the Communications menu and the
// toolbar and status bar switches; wx's document frame does Exit, the
// document manager printing and the recent files, whose entries it shows in
// the File menu.
#pragma once

#include "ports/PortEnumerator.h"

#include <wx/docview.h>

#include <cstdint>
#include <memory>
#include <optional>

class CDialogSerialPorts;
class wxMenuEvent;
class wxStatusBar;
class wxToolBar;

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    // Creates the window with its bars (hidden until the application shows
    // it); false when any part could not be made.
    bool Create(wxDocManager* manager);

    // The check marks of the Communications menu for the current port.
    void UpdateCommunicationsChecks();

    // The machine's serial ports, followed as they come and go (udev unless
    // a test gives another machine).
    void SetPortEnumerator(std::unique_ptr<IPortEnumerator> ports);
    // A port came or went: the status bar says so when it is the adapter of
    // the program's port, and an open Serial Ports dialog shows it.
    void OnPortsChanged();

    // The theme's font and colours for the frame, asked of GTK once (again
    // after the theme changes): every paint of the frame's windows asks for
    // them, and each time GTK would build a style context to answer.
    wxVisualAttributes GetDefaultAttributes() const override;
    // The status bar paints its new texts with the next frame.
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;

    // Every command of the window passes the gate (ui/CommandGate.h) before
    // any handler runs, and its enable rule is the gate's answer.
    bool ProcessEvent(wxEvent& event) override;

    // Brings the shown window to the front. The document manager raises the
    // frame of every document it makes, the first one included; GTK would
    // show the frame there, at its first size, before the view has placed
    // its pages and sized the frame. The application shows it when it is
    // ready.
    void Raise() override;

    wxStatusBar* m_wndStatusBar = nullptr;
    wxToolBar* m_wndToolBar = nullptr;

private:
    bool CreateMenuBar();
    bool CreateToolbar();
    bool CreateStatusLine();
    void UpdateKeyIndicators();

    void OnClose(wxCloseEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCommPort(wxCommandEvent& event);
    void OnCommPortX(wxCommandEvent& event);
    void OnSerialPorts(wxCommandEvent& event);
    // Notes whether the program's port reaches a device now, the state that
    // a later plug-in or unplug is told against.
    void RememberCommPort();
    void OnViewToolbar(wxCommandEvent& event);
    void OnViewStatusBar(wxCommandEvent& event);
    void OnUpdateViewToolbar(wxUpdateUIEvent& event);
    void OnUpdateViewStatusBar(wxUpdateUIEvent& event);

    int m_keyStates[3] = {-1, -1, -1};   // Caps, Num, Scroll Lock as last shown
    int64_t m_portCheckMs = 0;  // monotonic::NowMs() of the last look at the program's port
    mutable std::optional<wxVisualAttributes> m_defaultAttributes;

    std::unique_ptr<IPortEnumerator> m_pPorts;
    CDialogSerialPorts* m_pPortsDialog = nullptr;  // while it is open
    std::uint32_t m_nWatchedPort = 0;
    bool m_bWatchedPortPresent = false;

    wxDECLARE_EVENT_TABLE();
};
