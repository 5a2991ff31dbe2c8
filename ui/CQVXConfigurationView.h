// The main form view (template 128): the status panel on the left, the
// sheet of configuration pages on the right, the link client, and the state
// of the device operation engine that runs in its timer.
#pragma once

#include "client/CCoVesk.h"
#include "config/CQVXConfigurationDoc.h"
#include "engine/OperationCodes.h"
#include "ui/CPropertySheet.h"
#include "ui/DataExchange.h"

#include <wx/docview.h>
#include <wx/timer.h>

#include <cstdint>

class CPageAlarms;
class CPageHart;
class CPageModbus;
class wxGauge;
class wxPanel;

class CQVXConfigurationView : public wxView, public CExchangeHost {
    wxDECLARE_DYNAMIC_CLASS(CQVXConfigurationView);

public:
    CQVXConfigurationView();
    ~CQVXConfigurationView() override;

    // The program's one view, or nullptr before it exists.
    static CQVXConfigurationView* Current();
    CQVXConfigurationDoc* GetDocument() const;
    // The form window holding the panel and the sheet.
    wxPanel* GetForm() const { return m_pForm; }

    // Framework hooks.
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnInitialUpdate();
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override;
    bool OnClose(bool deleteWindow) override;

    // The status panel.
    bool SetCommIndicator(int kind);
    void SetBusyIndication(bool busy);
    void PlayWarningSound();

    // Record and screen (ui/RecordTransfers.cpp).
    void PagesToRecord();
    void UpdateStatusDisplay();
    void RecordToPages();
    void CheckRecord();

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

    // The engine's words for what the device reports: the device and PLV
    // status texts into their panel strings (only once a status was read),
    // and the text of channel field k of PLV 1 or 2.
    void ComposeStatusTexts();
    wxString ChannelText(int plv, int channel) const;

    // The engine.
    bool IsIdle() const { return m_nOperation == OP_IDLE; }
    void OnTimer(unsigned id);
    void EndOperation(bool validate);
    void SetTimer(unsigned milliseconds);
    void KillTimer();
    bool IsTimerArmed() const { return m_timer.IsRunning(); }

    // Panel members, bound to the form's controls by DoDataExchange.
    wxGauge* m_progress = nullptr;
    wxString m_strProgramStatus;
    wxString m_strDeviceInfo;
    wxString m_strTag;
    wxString m_strDeviceStatus;
    wxString m_strPLV1Status;
    wxString m_strPLV2Status;
    wxString m_strCommStatus;

    CCoVesk m_link;
    // The sheet is a window of the form and owns its pages; these point
    // into it while the form exists.
    CPropertySheet* m_sheet = nullptr;
    CPageHart* m_pageHart = nullptr;
    CPageAlarms* m_pageAlarms = nullptr;
    CPageModbus* m_pageModbus = nullptr;

    // Engine state.
    unsigned m_nTimerId = 1;
    int m_nOperation = OP_IDLE;
    int m_nStep = STEP_START;
    std::uint32_t m_dwDeviceStatus = 0;
    bool m_bStatusValid = false;
    std::uint16_t m_bPLV1WasDisabled = 0;
    std::uint16_t m_bPLV2WasDisabled = 0;
    bool m_bPLV1ValuesValid = false;
    bool m_bPLV2ValuesValid = false;
    float m_fPLV1Values[16] = {};
    float m_fPLV2Values[16] = {};
    std::uint16_t m_wPLV1Status[16] = {};
    std::uint16_t m_wPLV2Status[16] = {};
    std::uint8_t m_abPLVIdentity[7] = {};

protected:
    wxWindow* ExchangeWindow() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void CreateSheet();
    void ConfigureLink();

    void OnTimerEvent(wxTimerEvent& event);
    void OnUpdateIdleCommand(wxUpdateUIEvent& event);
    void OnUpdateBusyCommand(wxUpdateUIEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnHelpManual(wxCommandEvent& event);
    void OnHelpTarnwell(wxCommandEvent& event);
    void OnFileCommand(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);

    wxPanel* m_pForm = nullptr;
    wxTimer m_timer;

    wxDECLARE_EVENT_TABLE();
};
