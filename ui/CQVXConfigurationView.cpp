#include "ui/CQVXConfigurationView.h"

#include "engine/Globals.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "res/Templates.h"
#include "ui/CCommLamp.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/dialogs/CDialogQVXDeviceID.h"
#include "ui/dialogs/CDialogTarnwell.h"
#include "ui/dialogs/CPLVInformation.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/kit/WarningSound.h"
#include "ui/pages/CPageAlarms.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPageModbus.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/textentry.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

wxIMPLEMENT_DYNAMIC_CLASS(CQVXConfigurationView, wxView);

wxBEGIN_EVENT_TABLE(CQVXConfigurationView, wxView)
    EVT_TIMER(wxID_ANY, CQVXConfigurationView::OnTimerEvent)
    EVT_MENU(ID_TRANSFER_UPLOAD, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_UPLOAD_BUTTON, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_TRANSFER_DOWNLOAD, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_DOWNLOAD_BUTTON, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_MONITORING_MONITOR, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_MONITOR_BUTTON, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_MONITORING_STOP, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_STOP_BUTTON, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_TRANSFER_SET_IDENTITY, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_VIEW_PLV_INFORMATION, CQVXConfigurationView::OnOperationCommand)
    EVT_MENU(ID_TRANSFER_COMPARE, CQVXConfigurationView::OnDeviceCommand)
    EVT_MENU(ID_MONITORING_LOG_CSV, CQVXConfigurationView::OnDeviceCommand)
    EVT_MENU(ID_HELP_MANUAL, CQVXConfigurationView::OnHelpManual)
    EVT_MENU(ID_HELP_TARNWELL, CQVXConfigurationView::OnHelpTarnwell)
    EVT_MENU(ID_FILE_NEW, CQVXConfigurationView::OnFileCommand)
    EVT_MENU(ID_FILE_OPEN, CQVXConfigurationView::OnFileCommand)
    EVT_MENU(ID_FILE_SAVE, CQVXConfigurationView::OnFileCommand)
    EVT_MENU(ID_FILE_SAVE_AS, CQVXConfigurationView::OnFileCommand)
    EVT_MENU(ID_FILE_PRINT, CQVXConfigurationView::OnFilePrint)
    EVT_MENU(ID_FILE_PRINT_PREVIEW, CQVXConfigurationView::OnFilePrintPreview)
    EVT_MENU(ID_EDIT_UNDO, CQVXConfigurationView::OnEditCommand)
    EVT_MENU(ID_EDIT_CUT, CQVXConfigurationView::OnEditCommand)
    EVT_MENU(ID_EDIT_COPY, CQVXConfigurationView::OnEditCommand)
    EVT_MENU(ID_EDIT_PASTE, CQVXConfigurationView::OnEditCommand)
wxEND_EVENT_TABLE()

namespace {

constexpr std::array<int, 4> kLamps = {IDC_LAMP_RED, IDC_LAMP_DARKGREEN, IDC_LAMP_BRIGHTGREEN, IDC_LAMP_YELLOW};

// While the view closes, the events still queued run out, but nothing the
// user does reaches a window: a second close, a click or a key would run
// inside the first close.
class CUserInputBlock : public wxEventFilter {
public:
    CUserInputBlock() { wxEvtHandler::AddFilter(this); }
    ~CUserInputBlock() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        // Windows still go and come: their destruction is no input.
        if (type == wxEVT_DESTROY || type == wxEVT_CREATE)
            return Event_Skip;
        const bool input = event.IsCommandEvent() || type == wxEVT_CLOSE_WINDOW || type == wxEVT_KEY_DOWN ||
                           type == wxEVT_KEY_UP || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK ||
                           type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK ||
                           type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP || type == wxEVT_MIDDLE_DOWN ||
                           type == wxEVT_MIDDLE_UP || type == wxEVT_MOUSEWHEEL;
        return input ? Event_Ignore : Event_Skip;
    }
};

}  // namespace

CQVXConfigurationView::CQVXConfigurationView()
{
    m_timer.SetOwner(this, static_cast<int>(m_nTimerId));
}

CQVXConfigurationView::~CQVXConfigurationView()
{
    MarkClosed();
}

void CQVXConfigurationView::MarkClosed()
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (CQVXConfigurationDoc* doc = GetDocument()) {
        doc->SetSaveModifiedPrompt(nullptr);
        doc->SetPendingEditsCheck(nullptr);
    }
}

CQVXConfigurationDoc* CQVXConfigurationView::GetDocument() const
{
    return wxStaticCast(wxView::GetDocument(), CQVXConfigurationDoc);
}

wxWindow* CQVXConfigurationView::ExchangeWindow()
{
    return m_pForm;
}

bool CQVXConfigurationView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* frame = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow());
    const DialogTemplate* form = FindDialogTemplate(IDD_QVXCONFIGURATION_FORM);
    if (!frame || !form)
        return false;
    SetFrame(frame);
    // The form fills a scrolled window that fills the frame: a larger frame
    // gives the room to the sheet and its channel grid, a smaller one
    // scrolls the form at its template's size.
    auto* scroller = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, TemplateClientSize(*form),
                                          wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_pForm = new wxPanel(scroller, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_pForm->Bind(wxEVT_DESTROY, &CQVXConfigurationView::OnFormDestroyed, this);
    BuildTemplateControls(m_pForm, *form);
    m_pLamp = CCommLamp::Gather(m_pForm, kLamps);
    m_pForm->SetClientSize(TemplateClientSize(*form));
    m_pForm->SetMinSize(m_pForm->GetSize());
    m_pForm->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceSheet();
    });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pForm, wxSizerFlags(1).Expand());
    scroller->SetSizer(column);
    scroller->SetScrollRate(8, 8);
    // Bars that stay while they are needed, not GTK's overlay that shows only
    // under the pointer: a cut-off form has to look cut off.
    if (GtkWidget* widget = scroller->GetHandle(); widget && GTK_IS_SCROLLED_WINDOW(widget))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);

    CreateSheet();
    ConfigureLink();

    // The start-up upload begins one second after the window appears, and
    // not before start-up has finished (the application lets it go).
    OpenModalDialogs();
    HoldStartupTick(true);
    StartStartupUpload();

    // The record asks this view before changes are dropped, until it closes.
    GetDocument()->SetSaveModifiedPrompt([this] { return SaveModified(); });
    GetDocument()->SetPendingEditsCheck([this] { return PagesDiffer(); });
    m_bOpen = true;
    Activate(true);
    return true;
}

void CQVXConfigurationView::CreateSheet()
{
    // Hidden until the initial update places it over the placeholder.
    wxWindow* placeholder = FindControl(m_pForm, IDC_SHEET_PLACEHOLDER);
    m_sheet = new CPropertySheet(m_pForm, placeholder ? placeholder->GetPosition() : wxDefaultPosition,
                                 placeholder ? placeholder->GetSize() : wxDefaultSize);
    m_sheet->Hide();
    m_pageHart = new CPageHart(this);
    m_pageAlarms = new CPageAlarms(this);
    m_pageModbus = new CPageModbus(this);
    m_sheet->AddPage(m_pageHart);
    m_sheet->AddPage(m_pageAlarms);
    m_sheet->AddPage(m_pageModbus);
    // The first page shows with the sheet, so it is made now.
    m_sheet->SetActivePage(0);
}

void CQVXConfigurationView::ConfigureLink()
{
    ConfigureProgramLink(m_link);
}

void CQVXConfigurationView::OnInitialUpdate()
{
    UpdateData(false);

    FitFrameToScreen();

    PlaceSheet();
    m_sheet->Show();

    UpdateStatusDisplay();
}

void CQVXConfigurationView::PlaceSheet()
{
    // The sheet covers the placeholder's rectangle, grown by the room the
    // form has beyond its template; the status panel keeps its place.
    wxWindow* placeholder = m_pForm ? FindControl(m_pForm, IDC_SHEET_PLACEHOLDER) : nullptr;
    if (!m_sheet || !placeholder)
        return;
    const wxSize room = m_pForm->GetSize() - TemplateClientSize(*FindDialogTemplate(IDD_QVXCONFIGURATION_FORM));
    const wxSize extra(std::max(0, room.x), std::max(0, room.y));
    const wxRect place = placeholder->GetRect();
    m_sheet->SetSize(place.x, place.y, place.width + extra.x, place.height + extra.y);
    if (m_pageHart)
        m_pageHart->StretchBy(extra);
}

void CQVXConfigurationView::FitFrameToScreen()
{
    // The frame takes the form's size, bars around it, where the screen's
    // work area has room for it; else it opens as large as the work area
    // and the form scrolls. Made smaller by hand, it keeps the form's whole
    // width, with room for a vertical scroll bar (so only the height
    // scrolls, and the window need not widen when it starts to), and the
    // height of the panel's status boxes: a laptop's short screen still
    // holds the whole window, title bar and status bar included.
    wxFrame* frame = wxStaticCast(GetFrame(), wxFrame);
    const DialogTemplate& form = *FindDialogTemplate(IDD_QVXCONFIGURATION_FORM);
    const wxSize formSize = TemplateClientSize(form);
    frame->SetClientSize(formSize);
    frame->Layout();
    const wxRect screen = wxDisplay(frame).GetClientArea();
    const wxSize whole = frame->GetSize();
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, frame);
    const int shortest = whole.y - formSize.y + MeasureDialogUnits(DesktopFont()).Y(kMinFormHeightDlu);
    const wxSize least(std::min(whole.x + scrollBar, screen.width), std::min(shortest, screen.height));
    frame->SetMinSize(least);
    const wxSize opening(least.x, std::min(whole.y, screen.height));
    if (opening != whole)
        frame->SetSize(opening);
    // Before the window manager has framed the first window, its title bar
    // and borders are not known and not counted; once they are, a window
    // that outgrew the work area by them is brought back inside it.
    if (!m_bKeptOnScreen) {
        m_bKeptOnScreen = true;
        frame->Bind(wxEVT_SIZE, [frame](wxSizeEvent& event) {
            event.Skip();
            const wxRect area = wxDisplay(frame).GetClientArea();
            const wxSize size = frame->GetSize();
            const wxSize least = frame->GetMinSize();
            if (least.x > area.width || least.y > area.height)
                frame->SetMinSize(wxSize(std::min(least.x, area.width), std::min(least.y, area.height)));
            if (size.x > area.width || size.y > area.height)
                frame->SetSize(std::min(size.x, area.width), std::min(size.y, area.height));
        });
    }
}

void CQVXConfigurationView::OnChangeFilename()
{
    // The main window's title: the document's name, " - ", the program's.
    if (wxWindow* frame = GetFrame())
        frame->SetLabel(GetDocumentManager()->MakeFrameTitle(GetDocument()));
}

void CQVXConfigurationView::OnUpdate(wxView*, wxObject*)
{
    if (m_pForm)
        UpdateStatusDisplay();
}

bool CQVXConfigurationView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    // Whatever is still queued runs out before the windows go; no tick and
    // no command runs any more, and no user input is dispatched. A window
    // that was never shown (a PDF or a print from the command line) has
    // nothing queued.
    BeginClosing();
    KillTimer();
    if (m_bIdleLimited) {
        wxUpdateUIEvent::SetUpdateInterval(0);
        wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
        m_bIdleLimited = false;
    }
    if (GetFrame() && GetFrame()->IsShown()) {
        CUserInputBlock noInput;
        PumpMessages(m_nClosePumpMs);
    }
    Activate(false);
    MarkClosed();
    if (deleteWindow && m_pForm) {
        // The scrolled window round the form goes with it.
        m_pForm->GetParent()->Destroy();
        ForgetForm();
    }
    return true;
}

void CQVXConfigurationView::OnFormDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_pForm)
        return;
    MarkClosed();
    ForgetForm();
}

void CQVXConfigurationView::ForgetForm()
{
    m_pForm = nullptr;
    m_pLamp = nullptr;
    m_progress = nullptr;
    m_sheet = nullptr;
    m_pageHart = nullptr;
    m_pageAlarms = nullptr;
    m_pageModbus = nullptr;
}

void CQVXConfigurationView::RecordMatchesDevice()
{
    GetDocument()->TakeCleanImage();
    m_bChangesDismissed = false;
}

bool CQVXConfigurationView::ModalBoxShowing() const
{
    return OpenModalDialogs() > 0;
}

void CQVXConfigurationView::TellBusy(int message, bool sound)
{
    if (sound)
        PlayWarningSound();
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

void CQVXConfigurationView::RunLaterCommand()
{
    wxWindow* frame = GetFrame();
    if (!frame)
        return;
    // Not from inside the step or the reads that just ended: from the loop.
    if (std::exchange(m_bLaterClose, false)) {
        m_nLaterCommand = 0;
        wxWeakRef<wxWindow> closing(frame);
        CallAfter([closing] {
            if (closing)
                closing->Close(true);
        });
        return;
    }
    const int command = std::exchange(m_nLaterCommand, 0);
    if (command == 0)
        return;
    CallAfter([frame, command] {
        wxCommandEvent event(wxEVT_MENU, command);
        frame->GetEventHandler()->ProcessEvent(event);
    });
}

void CQVXConfigurationView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_PROGRAM_STATUS, m_strProgramStatus);
    DDX_Text(pDX, IDC_DEVICE_STATUS, m_strDeviceStatus);
    DDX_Text(pDX, IDC_COMM_STATUS, m_strCommStatus);
    DDX_Text(pDX, IDC_PLV1_STATUS, m_strPLV1Status);
    DDX_Text(pDX, IDC_PLV2_STATUS, m_strPLV2Status);
    DDX_Text(pDX, IDC_DEVICE_INFO, m_strDeviceInfo);
    DDX_Text(pDX, IDC_TAG, m_strTag);
    DDV_MaxChars(pDX, m_strTag, 8);
    m_exchangedPanel = PanelTexts();
}

std::array<wxString, 6> CQVXConfigurationView::PanelTexts() const
{
    return {m_strProgramStatus, m_strDeviceStatus, m_strPLV1Status, m_strPLV2Status, m_strDeviceInfo, m_strTag};
}

bool CQVXConfigurationView::SetCommIndicator(int kind)
{
    if (!m_pForm)
        return false;
    int shown = 0;
    switch (kind) {
    case CommOk:
        m_strCommStatus = ResString(IDS_COMM_OK);
        shown = m_bBlink ? IDC_LAMP_DARKGREEN : IDC_LAMP_BRIGHTGREEN;
        m_bBlink = !m_bBlink;
        break;
    case CommBad:
        m_strCommStatus = ResString(IDS_COMM_BAD);
        shown = IDC_LAMP_RED;
        break;
    case CommIdle:
        m_strCommStatus = ResString(IDS_COMM_IDLE);
        shown = IDC_LAMP_YELLOW;
        break;
    default:
        break;
    }
    if (m_pLamp && shown)
        m_pLamp->ShowLamp(shown);
    // A transfer changes only the communication field: the others are
    // exchanged again only when their texts changed since the last exchange.
    if (PanelTexts() != m_exchangedPanel)
        return UpdateData(false);
    CDataExchange dx(m_pForm, false);
    DDX_Text(&dx, IDC_COMM_STATUS, m_strCommStatus);
    return true;
}

void CQVXConfigurationView::SetBusyIndication(bool busy)
{
    auto* frame = dynamic_cast<wxFrame*>(GetFrame());
    if (!frame)
        return;
    frame->EnableCloseButton(!busy);
    wxString text = ResString(busy ? IDS_BUSY_EXIT : IDS_IDLE_MESSAGE);
    // The trace file is written during the transfers: its problem is told
    // when they end, in place of the idle text.
    if (const wxString problem = busy ? wxString() : NewTraceFileProblem(); !problem.empty())
        text = problem;
    frame->SetStatusText(text);
    LimitIdleWhileBusy();
}

wxString CQVXConfigurationView::NewTraceFileProblem()
{
    const char* trace = std::getenv("VESK_TRACE");
    if (!trace || !*trace)
        return wxString();
    if (!m_traceProbe) {
        m_traceProbe = std::make_unique<CVeskTraceReader>();
        m_traceProbe->Open();
    }
    const std::string problem = m_traceProbe->FileProblem();
    if (problem.empty() || problem == m_toldTraceProblem)
        return wxString();
    m_toldTraceProblem = problem;
    return FormatResString(IDS_TRACE_FILE_PROBLEM, wxString::FromUTF8(problem));
}

void CQVXConfigurationView::PlayWarningSound()
{
    PlayWaveResourceAsync(IDR_WAVE_WARNING);
}

void CQVXConfigurationView::SetTimer(unsigned milliseconds)
{
    m_timer.StartOnce(static_cast<int>(milliseconds));
}

void CQVXConfigurationView::KillTimer()
{
    m_timer.Stop();
}

void CQVXConfigurationView::OnTimerEvent(wxTimerEvent& event)
{
    OnTimer(static_cast<unsigned>(event.GetId()));
    LimitIdleWhileBusy();
    RunLaterCommand();
}

void CQVXConfigurationView::LimitIdleWhileBusy()
{
    // The enable rules of the menus and the toolbar change only when an
    // operation starts or ends. Then every rule is applied at once; while it
    // runs, the update-UI round over every control of the form runs a few
    // times a second instead of after every event (a window opened meanwhile,
    // such as the print preview, still gets its rules applied), and idle
    // events go only to the windows that ask for them. A menu applies its
    // rules as it opens.
    constexpr long kBusyUpdateIntervalMs = 250;
    const bool busy = !IsIdle();
    if (busy == m_bIdleLimited)
        return;
    m_bIdleLimited = busy;
    wxUpdateUIEvent::SetUpdateInterval(0);
    if (auto* frame = dynamic_cast<wxFrame*>(GetFrame())) {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        frame->DoMenuUpdates();
    }
    wxUpdateUIEvent::SetUpdateInterval(busy ? kBusyUpdateIntervalMs : 0);
    wxIdleEvent::SetMode(busy ? wxIDLE_PROCESS_SPECIFIED : wxIDLE_PROCESS_ALL);
}

void CQVXConfigurationView::SetProgress(int percent)
{
    // An unchanged bar is not drawn again.
    if (m_progress && m_progress->GetValue() != percent)
        m_progress->SetValue(percent);
}

int CQVXConfigurationView::SelectedPLVPage() const
{
    return m_pageHart ? m_pageHart->SelectedPLV() : 0;
}

bool CQVXConfigurationView::EditIdentity(CDeviceIdentity& identity)
{
    CDialogQVXDeviceID dialog;
    dialog.m_nDeviceId = identity.deviceId;
    dialog.m_nHwMajor = identity.hwMajor;
    dialog.m_nHwMinor = identity.hwMinor;
    dialog.m_strTag = identity.tag;
    dialog.m_strModel = identity.model;
    dialog.DoModal();
    if (!dialog.m_bAccepted)
        return false;
    identity.deviceId = dialog.m_nDeviceId;
    identity.hwMajor = dialog.m_nHwMajor;
    identity.hwMinor = dialog.m_nHwMinor;
    identity.tag = dialog.m_strTag;
    identity.model = dialog.m_strModel;
    return true;
}

void CQVXConfigurationView::ShowPLVInformation(const wxString& plv1, const wxString& plv2)
{
    CPLVInformation dialog;
    dialog.m_strPLV1Info = plv1;
    dialog.m_strPLV2Info = plv2;
    dialog.DoModal();
}

void CQVXConfigurationView::OnOperationCommand(wxCommandEvent& event)
{
    // The frame's gate has let the command through.
    switch (event.GetId()) {
    case ID_TRANSFER_UPLOAD:
    case ID_UPLOAD_BUTTON: OnUpload(); break;
    case ID_TRANSFER_DOWNLOAD:
    case ID_DOWNLOAD_BUTTON: OnDownload(); break;
    case ID_MONITORING_MONITOR:
    case ID_MONITOR_BUTTON: OnMonitor(); break;
    case ID_MONITORING_STOP:
    case ID_STOP_BUTTON:
        if (m_pComparison) {
            m_bComparisonStopped = true;
            m_pComparison->OnStop();
        } else
            OnStop();
        break;
    case ID_TRANSFER_SET_IDENTITY: OnSetIdentity(); break;
    case ID_VIEW_PLV_INFORMATION:
        OnPLVInformation();
        RunLaterCommand();
        break;
    default: break;
    }
    LimitIdleWhileBusy();
}

void CQVXConfigurationView::OnHelpManual(wxCommandEvent&)
{
    OpenUserManual();
}

void CQVXConfigurationView::OnEditCommand(wxCommandEvent& event)
{
    // The accelerators take these keys before the focused field sees them,
    // so they are handed on to it.
    auto* entry = dynamic_cast<wxTextEntry*>(wxWindow::FindFocus());
    if (!entry)
        return;
    switch (event.GetId()) {
    case ID_EDIT_UNDO: entry->Undo(); break;
    case ID_EDIT_CUT: entry->Cut(); break;
    case ID_EDIT_COPY: entry->Copy(); break;
    case ID_EDIT_PASTE: entry->Paste(); break;
    default: break;
    }
}

void CQVXConfigurationView::OnHelpTarnwell(wxCommandEvent&)
{
    CDialogTarnwell dialog;
    dialog.DoModal();
}
