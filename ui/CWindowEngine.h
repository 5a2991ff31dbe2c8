// The operation engine's window side: the engine (engine/) run by the main
// form's timer, its dialogs (identity, PLV information), the busy state of
// the frame, the commands held during a link call, and the two commands that
// follow an operation from beside it: Transfer, Compare with Device and
// Monitoring, Log to CSV. It touches the engine, the link, the frame's
// status bar and close button, the panel and the pages through their own
// parts; the record only as the engine and the pages use it.
#pragma once

#include "client/CVeskTraceReader.h"
#include "engine/COperationEngine.h"
#include "engine/MonitorLog.h"

#include <wx/timer.h>

#include <memory>
#include <string>

class CConfigurationPages;
class CQVXConfigurationDoc;
class CStatusPanel;
class wxEvtHandler;
class wxFrame;

// What the engine's window side reaches of the view.
class CEngineWindow {
public:
    virtual CQVXConfigurationDoc& Record() const = 0;
    // The main frame; null before the view has one.
    virtual wxFrame* Frame() const = 0;
    // The record holds what the device holds: an upload or a download ended well.
    virtual void RecordMatchesDevice() = 0;

protected:
    ~CEngineWindow() = default;
};

class CWindowEngine : public COperationEngine {
public:
    // events receives the timer's ticks and the calls made after a step
    // has returned, so that none of them runs once it has gone.
    CWindowEngine(CEngineWindow& window, wxEvtHandler& events, CCoVesk& link, CStatusPanel& panel,
                  CConfigurationPages& pages);
    ~CWindowEngine() override = default;

    // The menu and toolbar commands of the engine: Upload, Download,
    // Monitor, Stop, Set Identity, PLV Information (the gate has let them
    // through), then Compare with Device and Log to CSV.
    void RunCommand(int command);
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

    // The engine's timer, and its tick as the view's event table hands it on.
    void SetTimer(unsigned milliseconds) override;
    void KillTimer() override;
    bool IsTimerArmed() const { return m_timer.IsRunning(); }
    void OnTimerEvent(wxTimerEvent& event);

    // The panel's device info and tag, the status texts and the pages from
    // the record; a running CSV log takes the cycle that just ended.
    void UpdateStatusDisplay() override;
    void SetBusyIndication(bool busy) override;
    // Idle and update-UI passes as they were before the first operation.
    void EndIdleLimit();

protected:
    IVesk& Link() override;
    CQVXConfigurationRecord& Record() const override;
    bool SetCommIndicator(int kind) override;
    void PlayWarningSound() override;
    bool PagesToRecord() override;
    void CheckRecord() override;
    bool RefreshPanel() override;
    void SetProgress(int percent) override;
    int SelectedPLVPage() const override;
    bool EditIdentity(CDeviceIdentity& identity) override;
    void ShowPLVInformation(const wxString& plv1, const wxString& plv2) override;
    // The comparison's reads run with a link of their own, in one call from
    // the window's side.
    bool LinkCallRunning() const override;
    bool ModalBoxShowing() const override;
    void RecordMatchesDevice() override;

private:
    // The command held during the link call, sent again through the gate.
    void RunLaterCommand();
    // Fewer idle and update-UI passes while an operation runs.
    void LimitIdleWhileBusy();
    // Appends the cycle just ended to the log, and closes it when the
    // monitoring has ended.
    void LogMonitorCycle();
    // The VESK_TRACE file's problem for the status bar, once for each; empty
    // when there is none or it was told.
    wxString NewTraceFileProblem();

    CEngineWindow& m_window;
    wxEvtHandler& m_events;
    CCoVesk& m_link;
    CStatusPanel& m_panel;
    CConfigurationPages& m_pages;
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
};
