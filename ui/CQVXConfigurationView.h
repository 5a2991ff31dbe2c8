// The main form view (template 128): the status panel on the left, the
// sheet of configuration pages on the right, and the link client. The device
// operation engine it derives from (engine/) runs in its timer; the view is
// the engine's window side.
#pragma once

#include "client/CCoVesk.h"
#include "client/CVeskTraceReader.h"
#include "config/CQVXConfigurationDoc.h"
#include "engine/COperationEngine.h"
#include "engine/MonitorLog.h"
#include "ui/kit/CPropertyPage.h"
#include "ui/kit/CPropertySheet.h"
#include "ui/kit/DataExchange.h"

#include <wx/docview.h>
#include <wx/timer.h>

#include <cstdint>
#include <array>
#include <memory>


class CCommLamp;
class CPageAlarms;
class CPageHart;
class CPageModbus;
class wxFrame;
class wxGauge;
class wxPanel;

class CQVXConfigurationView : public wxView, public CExchangeHost, public CPageHost, public COperationEngine {
    wxDECLARE_DYNAMIC_CLASS(CQVXConfigurationView);

public:
    CQVXConfigurationView();
    ~CQVXConfigurationView() override;

    // From a successful OnCreate to OnClose: the program's open view.
    bool IsOpen() const { return m_bOpen; }
    CQVXConfigurationDoc* GetDocument() const;
    // The form window holding the panel and the sheet.
    wxPanel* GetForm() const { return m_pForm; }
    // The communication lamp of the status panel; null when the form has none.
    CCommLamp* Lamp() const { return m_pLamp; }

    // Framework hooks.
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnInitialUpdate();
    // Sizes the frame for the screen's work area and sets its minimum size.
    void FitFrameToScreen();
    // Lays the sheet over its placeholder, with the form's extra room.
    void PlaceSheet();
    // The least height of the form the frame keeps in view: the panel's
    // status boxes and the top of the sheet's page.
    static constexpr int kMinFormHeightDlu = 190;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override;
    bool OnClose(bool deleteWindow) override;

    // The status panel.
    bool SetCommIndicator(int kind) override;
    void SetBusyIndication(bool busy) override;
    void PlayWarningSound() override;
    // The pages ask the engine.
    bool IsIdle() const override { return COperationEngine::IsIdle(); }
    // A PLV page made when first shown gets its channel texts
    // (ui/RecordTransfers.cpp).
    void PageCreated(CPropertyPage* page) override;

    // Record and screen (ui/RecordTransfers.cpp).
    bool PagesToRecord() override;
    void UpdateStatusDisplay() override;
    void RecordToPages();
    void CheckRecord() override;

    // File commands (ui/FileCommands.cpp). SaveModified is the framework's
    // question before a modified record is closed or replaced (false for
    // Cancel); DoFileSave writes the record as it is to its path, or to a
    // chosen one when it has none.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    bool SaveModified();
    bool DoFileSave();
    // Save and Save As: the record under path, in the recent-file list once written.
    void SaveTo(const wxString& path);
    // Whether the pages show something other than the record held when it
    // was last opened, saved, uploaded or downloaded; moves nothing.
    bool PagesDiffer();
    // The record as the pages show it (a text that does not convert keeps
    // the record's value); the record itself is left as it was.
    CQVXConfigurationRecord PagesAsShown();
    // A new record came in: the next question is asked again.
    void RecordReplaced();

    // The configuration report (ui/report/ReportPrinting.cpp). DrawReport draws the
    // page over area, in device units of dc, for printer, preview and PDF.
    void DrawReport(wxDC& dc, const wxRect& area);
    wxPrintout* OnCreatePrintout() override;
    // With the print dialog when prompt, else straight to the named printer
    // (empty: the default one); false when nothing was printed.
    bool PrintReport(bool prompt, const wxString& printerName = wxString());
    // The preview window, or nullptr when it could not be made.
    wxFrame* PreviewReport();
    // The report as a one-page PDF file; false after a message box.
    bool WriteReportPdf(const wxString& path);
    // The report's PDF written to fd; 0, or the errno of the failed write.
    int RenderReportPdf(int fd);

    // Transfer, Compare with Device: the device read into a scratch record
    // and compared with the record; Monitoring, Log to CSV: every cycle of
    // the running monitoring appended to a file until it stops
    // (ui/DeviceComparison.cpp).
    void OnCompareWithDevice();
    void OnLogToCsv();
    bool IsLogging() const { return m_monitorLog != nullptr; }
    bool IsComparing() const { return m_bComparing; }

    // A command that came during a link call, run once the call has
    // returned (the last one of them); the gate asks again then.
    void RunAfterLinkCall(int command) { m_nLaterCommand = command; }
    // A forced close that came during a link call, done once it has returned.
    void CloseAfterLinkCall() { m_bLaterClose = true; }
    // The busy message of a command refused while an operation runs.
    void TellBusy(int message, bool sound);

    // The engine's timer.
    void SetTimer(unsigned milliseconds) override;
    void KillTimer() override;
    bool IsTimerArmed() const { return m_timer.IsRunning(); }

    // How long pending events run out when the view closes (1 s; tests
    // shorten it).
    void SetClosePumpTime(unsigned milliseconds) { m_nClosePumpMs = milliseconds; }

    // Panel members, bound to the form's controls by DoDataExchange; the
    // program, device and PLV status texts are the engine's.
    wxGauge* m_progress = nullptr;
    wxString m_strDeviceInfo;
    wxString m_strTag;
    wxString m_strCommStatus;

    CCoVesk m_link;
    // The sheet is a window of the form and owns its pages; these point
    // into it while the form exists.
    CPropertySheet* m_sheet = nullptr;
    CPageHart* m_pageHart = nullptr;
    CPageAlarms* m_pageAlarms = nullptr;
    CPageModbus* m_pageModbus = nullptr;

protected:
    wxWindow* ExchangeWindow() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The rest of the engine's window side.
    IVesk& Link() override { return m_link; }
    CQVXConfigurationDoc& Record() const override { return *GetDocument(); }
    bool RefreshPanel() override { return UpdateData(false); }
    void SetProgress(int percent) override;
    int SelectedPLVPage() const override;
    bool EditIdentity(CDeviceIdentity& identity) override;
    void ShowPLVInformation(const wxString& plv1, const wxString& plv2) override;
    // The comparison's reads run with a link of their own, in one call from
    // the window's side.
    bool LinkCallRunning() const override { return m_link.InCall() || m_bComparing; }
    bool ModalBoxShowing() const override;
    void RecordMatchesDevice() override;

private:
    void CreateSheet();
    // No longer the program's open view: the record asks it nothing more.
    void MarkClosed();
    // The pages' and the panel's members into the record, unchecked.
    void PageMembersToRecord();
    // The pages' texts into their members without boxes, then into the
    // record; false when a text did not convert.
    bool TakePagesQuietly();
    void ConfigureLink();

    void OnTimerEvent(wxTimerEvent& event);
    // The command held during the link call, sent again through the gate.
    void RunLaterCommand();
    // Fewer idle and update-UI passes while an operation runs.
    void LimitIdleWhileBusy();
    void OnOperationCommand(wxCommandEvent& event);
    void OnHelpManual(wxCommandEvent& event);
    void OnHelpTarnwell(wxCommandEvent& event);
    void OnFileCommand(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnDeviceCommand(wxCommandEvent& event);
    // Appends the cycle just ended to the log, and closes it when the
    // monitoring has ended.
    void LogMonitorCycle();
    // The VESK_TRACE file's problem for the status bar, once for each; empty
    // when there is none or it was told.
    wxString NewTraceFileProblem();
    // The form went with its frame: nothing may point into it any more.
    void OnFormDestroyed(wxWindowDestroyEvent& event);
    // Nothing points into the form any more.
    void ForgetForm();
    // The panel's texts other than the communication status, as the last
    // exchange left them.
    std::array<wxString, 6> PanelTexts() const;

    wxPanel* m_pForm = nullptr;
    bool m_bKeptOnScreen = false;  // the frame's size handler that keeps it in the work area
    std::array<wxString, 6> m_exchangedPanel;
    CCommLamp* m_pLamp = nullptr;
    wxTimer m_timer;
    std::unique_ptr<CMonitorCsvLog> m_monitorLog;
    // The comparison's reads while they run: Stop goes to them.
    COperationEngine* m_pComparison = nullptr;
    bool m_bComparisonStopped = false;
    int m_nLaterCommand = 0;
    bool m_bLaterClose = false;
    std::unique_ptr<CVeskTraceReader> m_traceProbe;  // asked for the trace file's problem
    std::string m_toldTraceProblem;
    bool m_bIdleLimited = false;
    bool m_bOpen = false;
    unsigned m_nClosePumpMs = 1000;
    // Which green lamp the next CommOk shows; kept across operations.
    bool m_bBlink = false;
    // The user said No to saving the changes: this close or replacement
    // does not ask again.
    bool m_bChangesDismissed = false;

    wxDECLARE_EVENT_TABLE();
};
