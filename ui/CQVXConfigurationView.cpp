#include "ui/CQVXConfigurationView.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/CMainFrame.h"
#include "ui/CQVXConfigurationApp.h"
#include "ui/dialogs/CDialogTarnwell.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/ScrollBars.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/panel.h>
#include <wx/textentry.h>

#include <algorithm>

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

// The frame's least size: the form's whole width with room for a vertical
// scroll bar and the height of the panel's status boxes, with the bars and
// (once the window manager has said them) the borders round them; no more
// than the work area.
wxSize LeastFrameSize(const wxFrame* frame, const wxRect& area)
{
    const wxSize formSize = TemplateClientSize(*FindDialogTemplate(IDD_QVXCONFIGURATION_FORM));
    const wxSize client(formSize.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, frame),
                        MeasureDialogUnits(DesktopFont()).Y(CQVXConfigurationView::kMinFormHeightDlu));
    const wxSize least = frame->ClientToWindowSize(client);
    return wxSize(std::min(least.x, area.width), std::min(least.y, area.height));
}

}  // namespace

CQVXConfigurationView::CQVXConfigurationView()
    : m_engine(*this, *this, m_link, m_panel, m_pages), m_panel(m_engine), m_pages(m_panel, m_engine),
      m_files(m_pages, m_engine), m_report(m_pages, m_engine)
{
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

wxFrame* CQVXConfigurationView::Frame() const
{
    return dynamic_cast<wxFrame*>(GetFrame());
}

void CQVXConfigurationView::RecordMatchesDevice()
{
    GetDocument()->TakeCleanImage();
    m_files.RecordReplaced();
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
    m_panel.Attach(m_pForm);
    m_pForm->SetClientSize(TemplateClientSize(*form));
    m_pForm->SetMinSize(m_pForm->GetSize());
    m_pForm->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        m_pages.Place();
    });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pForm, wxSizerFlags(1).Expand());
    scroller->SetSizer(column);
    scroller->SetScrollRate(8, 8);
    // Bars that stay while they are needed, not GTK's overlay that shows only
    // under the pointer: a cut-off form has to look cut off.
    KeepScrollBarsShown(scroller);

    m_pages.Create(m_pForm, GetDocument());
    m_files.Attach(GetDocument());
    m_report.Attach(GetDocument(), frame);
    ConfigureProgramLink(m_link);

    // The start-up upload begins one second after the window appears, and
    // not before start-up has finished (the application lets it go).
    OpenModalDialogs();
    m_engine.HoldStartupTick(true);
    m_engine.StartStartupUpload();

    // The record asks this view before changes are dropped, until it closes.
    GetDocument()->SetSaveModifiedPrompt([this] { return m_files.SaveModified(); });
    GetDocument()->SetPendingEditsCheck([this] { return m_pages.PagesDiffer(); });
    m_bOpen = true;
    Activate(true);
    return true;
}

void CQVXConfigurationView::OnInitialUpdate()
{
    m_panel.UpdateData(false);

    FitFrameToScreen();

    m_pages.Place();
    m_pages.Show();

    UpdateStatusDisplay();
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
    const wxSize least = LeastFrameSize(frame, screen);
    frame->SetMinSize(least);
    const wxSize opening(least.x, std::min(whole.y, screen.height));
    if (opening != whole)
        frame->SetSize(opening);
    // Before the window manager has framed the first window, its title bar
    // and borders are not known and not counted; once they are (what lies
    // round the client area changed), the minimum counts them, and a window
    // that outgrew the work area by them is brought back inside it.
    if (!m_bKeptOnScreen) {
        m_bKeptOnScreen = true;
        frame->Bind(wxEVT_SIZE, [frame, around = whole - frame->GetClientSize()](wxSizeEvent& event) mutable {
            event.Skip();
            const wxRect area = wxDisplay(frame).GetClientArea();
            const wxSize size = frame->GetSize();
            if (size - frame->GetClientSize() != around) {
                around = size - frame->GetClientSize();
                frame->SetMinSize(LeastFrameSize(frame, area));
            }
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
    m_engine.BeginClosing();
    m_engine.KillTimer();
    m_engine.EndIdleLimit();
    if (GetFrame() && GetFrame()->IsShown()) {
        CUserInputBlock noInput;
        COperationEngine::PumpMessages(m_nClosePumpMs);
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
    m_panel.Detach();
    m_pages.Forget();
}

void CQVXConfigurationView::OnTimerEvent(wxTimerEvent& event)
{
    m_engine.OnTimerEvent(event);
}

void CQVXConfigurationView::OnOperationCommand(wxCommandEvent& event)
{
    m_engine.RunCommand(event.GetId());
}

void CQVXConfigurationView::OnDeviceCommand(wxCommandEvent& event)
{
    m_engine.RunCommand(event.GetId());
}

void CQVXConfigurationView::OnFileCommand(wxCommandEvent& event)
{
    m_files.RunCommand(event.GetId());
}

void CQVXConfigurationView::OnFilePrint(wxCommandEvent&)
{
    m_report.PrintReport(true);
}

void CQVXConfigurationView::OnFilePrintPreview(wxCommandEvent&)
{
    m_report.PreviewReport();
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
