// The main form view (template 128): the document binding of the program's
// one window. It makes the form (the status panel on the left, the sheet of
// configuration pages on the right), holds the link client, and owns the
// parts that do the work, each reached through its own interface: the
// status panel, the page host, the operation engine's window side, the file
// commands and the report printing. Its event table hands the commands to
// them; it touches the frame's size and title and the form's windows itself.
#pragma once

#include "client/CCoVesk.h"
#include "config/CQVXConfigurationDoc.h"
#include "ui/CConfigurationPages.h"
#include "ui/CFileCommands.h"
#include "ui/CReportPrinter.h"
#include "ui/CStatusPanel.h"
#include "ui/CWindowEngine.h"

#include <wx/docview.h>

class CCommLamp;
class wxFrame;
class wxPanel;

class CQVXConfigurationView : public wxView, private CEngineWindow {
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
    CCommLamp* Lamp() const { return m_panel.Lamp(); }

    // The parts.
    CStatusPanel& Panel() { return m_panel; }
    CConfigurationPages& Pages() { return m_pages; }
    CWindowEngine& Engine() { return m_engine; }
    const CWindowEngine& Engine() const { return m_engine; }
    CFileCommands& Files() { return m_files; }
    CReportPrinter& Report() { return m_report; }

    // Framework hooks.
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnInitialUpdate();
    // Sizes the frame for the screen's work area and sets its minimum size.
    void FitFrameToScreen();
    // The least height of the form the frame keeps in view: the panel's
    // status boxes and the top of the sheet's page.
    static constexpr int kMinFormHeightDlu = 190;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override;
    bool OnClose(bool deleteWindow) override;
    wxPrintout* OnCreatePrintout() override { return m_report.CreatePrintout(); }

    // The view's operations the program and its tests call by name, done by
    // the parts.
    bool IsIdle() const { return m_engine.IsIdle(); }
    bool SetCommIndicator(int kind) { return m_panel.SetCommIndicator(kind); }
    void SetBusyIndication(bool busy) { m_engine.SetBusyIndication(busy); }
    void UpdateStatusDisplay() { m_engine.UpdateStatusDisplay(); }
    bool PagesToRecord() { return m_pages.PagesToRecord(); }
    void RecordToPages() { m_pages.RecordToPages(); }
    void CheckRecord() { m_pages.CheckRecord(); }
    // The framework's question before a modified record is closed or
    // replaced (false for Cancel), and a new record that came in.
    bool SaveModified() { return m_files.SaveModified(); }
    void RecordReplaced() { m_files.RecordReplaced(); }

    // How long pending events run out when the view closes (1 s; tests
    // shorten it).
    void SetClosePumpTime(unsigned milliseconds) { m_nClosePumpMs = milliseconds; }

    CCoVesk m_link;

private:
    // What the engine's window side reaches of the view.
    CQVXConfigurationDoc& Record() const override { return *GetDocument(); }
    wxFrame* Frame() const override;
    void RecordMatchesDevice() override;

    // No longer the program's open view: the record asks it nothing more.
    void MarkClosed();

    void OnTimerEvent(wxTimerEvent& event);
    void OnOperationCommand(wxCommandEvent& event);
    void OnDeviceCommand(wxCommandEvent& event);
    void OnHelpManual(wxCommandEvent& event);
    void OnHelpTarnwell(wxCommandEvent& event);
    void OnFileCommand(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    // The form went with its frame: nothing may point into it any more.
    void OnFormDestroyed(wxWindowDestroyEvent& event);
    // Nothing points into the form any more.
    void ForgetForm();

    // The parts, in the order they are made. The engine keeps references to
    // the panel and the pages made after it, and uses them from the view's
    // creation on.
    CWindowEngine m_engine;
    CStatusPanel m_panel;
    CConfigurationPages m_pages;
    CFileCommands m_files;
    CReportPrinter m_report;

    wxPanel* m_pForm = nullptr;
    bool m_bKeptOnScreen = false;  // the frame's size handler that keeps it in the work area
    bool m_bOpen = false;
    unsigned m_nClosePumpMs = 1000;

    wxDECLARE_EVENT_TABLE();
};
