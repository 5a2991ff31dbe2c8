#include "ui/CMainFrame.h"

#include "engine/Globals.h"
#include "platform/MonotonicClock.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "res/Templates.h"
#include "ui/CQVXConfigurationView.h"
#include "ui/CommandGate.h"
#include "ui/HistoryCommands.h"
#include "ports/PortsFolder.h"
#include "ports/UdevPortEnumerator.h"
#include "ui/CQVXDocManager.h"
#include "ui/dialogs/CDialogSerialPorts.h"
#include "ui/dialogs/CTraceWindow.h"
#include "ui/dialogs/CTrendsWindow.h"
#include "ui/dialogs/DialogCOMPort.h"
#include "ui/kit/ResourceImages.h"
#include "ui/kit/CStatusBar.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <vector>

wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame)
    EVT_MENU_OPEN(CMainFrame::OnMenuOpen)
    EVT_IDLE(CMainFrame::OnIdle)
    EVT_MENU_RANGE(ID_COMM_COM1, ID_COMM_COM4, CMainFrame::OnCommPort)
    EVT_MENU(ID_COMM_COMX, CMainFrame::OnCommPortX)
    EVT_MENU(ID_COMM_SERIAL_PORTS, CMainFrame::OnSerialPorts)
    EVT_MENU(ID_VIEW_TOOLBAR, CMainFrame::OnViewToolbar)
    EVT_MENU(ID_VIEW_STATUS_BAR, CMainFrame::OnViewStatusBar)
    EVT_UPDATE_UI(ID_VIEW_TOOLBAR, CMainFrame::OnUpdateViewToolbar)
    EVT_UPDATE_UI(ID_VIEW_STATUS_BAR, CMainFrame::OnUpdateViewStatusBar)
wxEND_EVENT_TABLE()

namespace {

// Once, after the frame's first draw; the icons are set in the next turn of
// the event loop, after the frame is on the screen.
gboolean SetIconsAfterFirstPaint(GtkWidget* widget, cairo_t*, CMainFrame* frame)
{
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(SetIconsAfterFirstPaint), frame);
    frame->CallAfter([frame] { frame->SetIcons(LoadAppIcons()); });
    return FALSE;
}

constexpr int kIndicators[] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The lock keys' states as GTK keeps them from the server's keyboard events:
// no round trip to the server to ask.
bool LockKeyOn(GdkKeymap* keymap, size_t indicator)
{
    switch (indicator) {
    case 0: return gdk_keymap_get_caps_lock_state(keymap);
    case 1: return gdk_keymap_get_num_lock_state(keymap);
    default: return gdk_keymap_get_scroll_lock_state(keymap);
    }
}

GdkKeymap* DisplayKeymap()
{
    GdkDisplay* display = gdk_display_get_default();
    return display ? gdk_keymap_get_for_display(display) : nullptr;
}

// The Communications menu is the fourth top-level menu.
constexpr int kCommunicationsMenu = 3;

// The desktop font size from which the toolbar shows 24-pixel pictures.
constexpr int kLargeToolbarFromPoints = 12;

}  // namespace

bool CMainFrame::Create(wxDocManager* manager)
{
    // Title and size come later: the document names the window, and the view
    // sizes it to its form.
    if (!wxDocParentFrame::Create(manager, nullptr, wxID_ANY, ResString(IDS_APP_NAME)))
        return false;
    // wx's document frame binds its own close handler, which would close the
    // documents at once; bound after it, this one runs first.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    // The program's port is watched in idle time, also while an operation
    // limits idle events to the windows that ask for them. Its menus and its
    // toolbar keep their enable rules applied then too.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES);
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        m_defaultAttributes.reset();
        event.Skip();
    });
    // The window's icons, six sizes converted for GTK and copied to the X
    // server at the window's realization, cost nearly as much as the rest
    // of the frame: they follow its first paint instead of delaying it.
    g_signal_connect_after(m_widget, "draw", G_CALLBACK(SetIconsAfterFirstPaint), this);
    if (!CreateMenuBar() || !CreateToolbar() || !CreateStatusLine())
        return false;

    // Set Identity keeps its handler but no way to reach it.
    if (wxMenuItem* item = GetMenuBar()->FindItem(ID_TRANSFER_SET_IDENTITY))
        item->GetMenu()->Destroy(item);
    manager->FileHistoryUseMenu(GetMenuBar()->GetMenu(0));
    SetPortEnumerator(std::make_unique<UdevPortEnumerator>());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CTraceWindow::ShowFor(this); }, ID_VIEW_COMMUNICATION_TRACE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowHistoryWindow(this); }, ID_FILE_HISTORY);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            auto* view = dynamic_cast<CQVXConfigurationView*>(GetDocumentManager()->GetCurrentView());
            if (!view)
                return;
            // The view goes before this window's children when the program closes.
            wxWeakRef<CQVXConfigurationView> engine(view);
            CTrendsWindow::ShowFor(this, [engine]() -> const COperationEngine* {
                return engine ? &engine->Engine() : nullptr;
            });
        },
        ID_MONITORING_TRENDS);
    return true;
}

void CMainFrame::Raise()
{
    if (IsShown())
        wxDocParentFrame::Raise();
}

void CMainFrame::SetPortEnumerator(std::unique_ptr<IPortEnumerator> ports)
{
    if (m_pPorts)
        m_pPorts->Watch(nullptr);
    m_pPorts = std::move(ports);
    m_pPorts->Watch([this] { OnPortsChanged(); });
    RememberCommPort();
}

void CMainFrame::RememberCommPort()
{
    // The link is handed the low byte of the number.
    m_nWatchedPort = g_nCommPort;
    const unsigned com = g_nCommPort & 0xFF;
    m_bWatchedPortPresent = com != 0 && !DeviceOfCom(PortsDirectory(), com).empty();
}

void CMainFrame::OnPortsChanged()
{
    const std::uint32_t port = m_nWatchedPort;
    const bool was = m_bWatchedPortPresent;
    RememberCommPort();
    // Only a change of the same port is news; a port just chosen is taken as it is.
    if (port == m_nWatchedPort && port != 0 && was != m_bWatchedPortPresent) {
        const wxString number = wxString::Format("%u", port & 0xFF);
        const wxString name = wxString::FromUTF8(NameOfCom(PortsDirectory(), port & 0xFF));
        SetStatusText(FormatResString(m_bWatchedPortPresent ? IDS_PORT_BACK : IDS_PORT_GONE, number, name), 0);
    }
    if (m_pPortsDialog)
        m_pPortsDialog->RefreshPorts();
}

bool CMainFrame::CreateMenuBar()
{
    auto* bar = new wxMenuBar;
    std::vector<wxMenu*> open;
    wxString title;
    for (const MenuTemplate& line : MainMenuTemplate()) {
        switch (line.line) {
        case MenuLine::Popup:
            open.push_back(new wxMenu);
            title = wxString::FromUTF8(line.text);
            break;
        case MenuLine::Item: {
            // The COM ports are one choice of five; the bars are each on or off.
            const bool port = (line.command >= ID_COMM_COM1 && line.command <= ID_COMM_COM4) ||
                              line.command == ID_COMM_COMX;
            const bool toggle = line.command == ID_VIEW_TOOLBAR || line.command == ID_VIEW_STATUS_BAR;
            wxMenuItem* item = open.back()->Append(line.command, wxString::FromUTF8(line.text),
                                                   PromptStatusText(line.command),
                                                   port ? wxITEM_RADIO : toggle ? wxITEM_CHECK : wxITEM_NORMAL);
            // The recent-file placeholder stays grey until files are listed.
            if (line.command == ID_FILE_MRU_FILE1)
                item->Enable(false);
            break;
        }
        case MenuLine::Separator:
            open.back()->AppendSeparator();
            break;
        case MenuLine::End:
            bar->Append(open.back(), title);
            open.pop_back();
            break;
        }
    }
    SetMenuBar(bar);

    std::vector<wxAcceleratorEntry> entries;
    for (const AcceleratorTemplate& accelerator : MainAccelerators())
        entries.emplace_back(accelerator.flags, accelerator.key, accelerator.command);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
    return bar->GetMenuCount() == 6;
}

bool CMainFrame::CreateToolbar()
{
    m_wndToolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER, wxID_ANY);
    if (!m_wndToolBar)
        return false;
    m_wndToolBar->SetExtraStyle(m_wndToolBar->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    // With a desktop font of 12 pt or more the 16-pixel pictures look lost
    // beside the text, so the toolbar takes the ones drawn for 24 pixels.
    const bool large = DesktopFont().GetPointSize() >= kLargeToolbarFromPoints;
    m_wndToolBar->SetToolBitmapSize(large ? wxSize(TOOLBAR_LARGE_IMAGE_WIDTH, TOOLBAR_LARGE_IMAGE_HEIGHT)
                                          : wxSize(TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_HEIGHT));
    int image = 0;
    for (int command : MainToolbarButtons()) {
        if (command == 0) {
            m_wndToolBar->AddSeparator();
            continue;
        }
        const wxBitmapBundle bitmap = LoadToolbarImage(image++, large);
        if (!bitmap.IsOk())
            return false;
        m_wndToolBar->AddTool(command, wxString(), bitmap, PromptTooltip(command), wxITEM_NORMAL);
        m_wndToolBar->SetToolLongHelp(command, PromptStatusText(command));
    }
    if (!m_wndToolBar->Realize())
        return false;
    // The buttons show only pictures; a screen reader says their tooltips.
    NameToolbarButtons(m_wndToolBar);
    return true;
}

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name)
{
    auto* bar = new CStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

bool CMainFrame::CreateStatusLine()
{
    m_wndStatusBar = CreateStatusBar(1 + static_cast<int>(std::size(kIndicators)));
    if (!m_wndStatusBar)
        return false;
    // The indicator panes are as wide as their longest text.
    std::vector<int> widths{-1};
    for (int indicator : kIndicators)
        widths.push_back(m_wndStatusBar->GetTextExtent(ResString(indicator)).x + 16);
    m_wndStatusBar->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
    SetStatusText(ResString(IDS_IDLE_MESSAGE), 0);
    // The indicators follow the keymap's changes as GTK reports them.
    if (GdkKeymap* keymap = DisplayKeymap())
        g_signal_connect_swapped(keymap, "state-changed", G_CALLBACK(+[](CMainFrame* frame) {
                                     frame->UpdateKeyIndicators();
                                 }),
                                 this);
    UpdateKeyIndicators();
    return true;
}

CMainFrame::~CMainFrame()
{
    if (GdkKeymap* keymap = DisplayKeymap())
        g_signal_handlers_disconnect_by_data(keymap, this);
}

void CMainFrame::UpdateKeyIndicators()
{
    GdkKeymap* keymap = DisplayKeymap();
    if (!m_wndStatusBar || !keymap)
        return;
    for (size_t i = 0; i < std::size(kIndicators); ++i) {
        const int on = LockKeyOn(keymap, i) ? 1 : 0;
        if (on == m_keyStates[i])
            continue;
        m_keyStates[i] = on;
        m_wndStatusBar->SetStatusText(on ? ResString(kIndicators[i]) : wxString(), static_cast<int>(i) + 1);
    }
}

void CMainFrame::UpdateCommunicationsChecks()
{
    wxMenu* menu = GetMenuBar() ? GetMenuBar()->GetMenu(kCommunicationsMenu) : nullptr;
    if (!menu)
        return;
    // A radio item is checked by choosing it; the group unchecks the others.
    // Port 0 (none yet) leaves the group as it was.
    if (g_nCommPort >= 1 && g_nCommPort <= 4)
        menu->Check(ID_COMM_COM1 + static_cast<int>(g_nCommPort) - 1, true);
    else if (g_nCommPort > 4)
        menu->Check(ID_COMM_COMX, true);
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    if (GetMenuBar() && event.GetMenu() == GetMenuBar()->GetMenu(kCommunicationsMenu))
        UpdateCommunicationsChecks();
}

wxVisualAttributes CMainFrame::GetDefaultAttributes() const
{
    if (!m_defaultAttributes)
        m_defaultAttributes = wxDocParentFrame::GetDefaultAttributes();
    return *m_defaultAttributes;
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    // The program's port changes by the menu and at start-up; the adapter's
    // state is noted then, for the next plug-in or unplug. The link's wait
    // makes the loop go idle many times a second: a few looks are plenty.
    if (monotonic::NowMs() - m_portCheckMs >= 200) {
        m_portCheckMs = monotonic::NowMs();
        if (g_nCommPort != m_nWatchedPort)
            RememberCommPort();
    }
    event.Skip();
}

bool CMainFrame::ProcessEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_MENU && type != wxEVT_UPDATE_UI)
        return wxDocParentFrame::ProcessEvent(event);
    const int command = event.GetId();
    auto* manager = dynamic_cast<CQVXDocManager*>(GetDocumentManager());
    CQVXConfigurationView* view = manager ? manager->GetFormView() : nullptr;
    // Before the view exists and after it closed, no command reaches the record.
    if (!view || !IsWindowCommand(command))
        return wxDocParentFrame::ProcessEvent(event);
    if (type == wxEVT_UPDATE_UI) {
        // The handlers set their check marks; the gate says what is enabled.
        wxDocParentFrame::ProcessEvent(event);
        static_cast<wxUpdateUIEvent&>(event).Enable(GateEnables(*view, command));
        return true;
    }
    switch (AskGate(*view, command)) {
    case GateAnswer::Run: return wxDocParentFrame::ProcessEvent(event);
    case GateAnswer::Later: view->Engine().RunAfterLinkCall(command); break;
    case GateAnswer::Tell: {
        const CommandRule rule = RuleOf(command);
        view->Engine().TellBusy(rule.busyMessage, rule.sound);
        break;
    }
    case GateAnswer::Refuse: break;
    }
    return true;
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // The title bar's close button is not reliably greyed on every window
    // manager, so a close while an operation runs or a box is up is refused
    // here as well. A second close while the first one runs is dropped,
    // even a forced one: the first one ends the program.
    auto* manager = dynamic_cast<CQVXDocManager*>(GetDocumentManager());
    CQVXConfigurationView* view = manager ? manager->GetFormView() : nullptr;
    if (view && !view->Engine().MayRun(COperationEngine::Request::Close)) {
        const COperationEngine::Activity now = view->Engine().CurrentActivity();
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        if (now == COperationEngine::Activity::Closing)
            return;
        // A close that cannot be refused (the session ends) while the link
        // waits for a reply: the view and its link are in that wait, so the
        // window closes once the call has returned.
        if (now == COperationEngine::Activity::LinkCall) {
            view->Engine().CloseAfterLinkCall();
            return;
        }
    }
    event.Skip();
}

void CMainFrame::OnCommPort(wxCommandEvent& event)
{
    g_nCommPort = static_cast<std::uint32_t>(event.GetId() - ID_COMM_COM1 + 1);
}

void CMainFrame::OnCommPortX(wxCommandEvent&)
{
    DialogCOMPort dialog;
    dialog.m_nPort = g_nCommPort;
    dialog.DoModal();
    // Only OK exchanged the typed number; any other way out left m_nPort.
    g_nCommPort = dialog.m_nPort;
}

void CMainFrame::OnSerialPorts(wxCommandEvent&)
{
    CDialogSerialPorts dialog(*m_pPorts, this);
    dialog.m_nPort = g_nCommPort;
    m_pPortsDialog = &dialog;
    dialog.DoModal();
    m_pPortsDialog = nullptr;
    g_nCommPort = dialog.m_nPort;
    RememberCommPort();
}

// GTK gives the frame's client area its new size only once it has laid out
// the bars again, so the form is placed again after that, not now.
void CMainFrame::OnViewToolbar(wxCommandEvent&)
{
    m_wndToolBar->Show(!m_wndToolBar->IsShown());
    PostSizeEvent();
}

void CMainFrame::OnViewStatusBar(wxCommandEvent&)
{
    m_wndStatusBar->Show(!m_wndStatusBar->IsShown());
    PostSizeEvent();
}

void CMainFrame::OnUpdateViewToolbar(wxUpdateUIEvent& event)
{
    event.Check(m_wndToolBar && m_wndToolBar->IsShown());
}

void CMainFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event)
{
    event.Check(m_wndStatusBar && m_wndStatusBar->IsShown());
}
