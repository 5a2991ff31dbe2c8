// The device operation engine of the main view: Upload, Download, Monitor
// and Set identity as chains of short steps run by one timer, the transfer
// steps over the point map, the status texts and the PLV information
// command. It knows no window: the view's CWindowEngine (ui/) and the
// command line's CHeadlessHost derive from it and supply the window side
// through the hooks below, so a test can run the same steps without one.
#pragma once

#include "engine/OperationCodes.h"
#include "history/History.h"

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <span>

class CCoVesk;
class CQVXConfigurationRecord;
class IVesk;
class VeskXferBatch;
struct MonitorSample;

// Sets the link up as the window and the command line both use it: 19200
// baud, the current COM port (the low byte of g_nCommPort), 20 ms response
// delay, not exclusive, 3 retries, no result-code boxes.
void ConfigureProgramLink(CCoVesk& link);

// The identity dialog's values.
struct CDeviceIdentity {
    std::int32_t deviceId = 0;
    std::int16_t hwMajor = 1;
    std::int16_t hwMinor = 0;
    wxString tag;
    wxString model;
};

class COperationEngine {
public:
    COperationEngine();
    virtual ~COperationEngine() = default;
    COperationEngine(const COperationEngine&) = delete;
    COperationEngine& operator=(const COperationEngine&) = delete;

    // Whether the device was left part-way through an update: the last
    // operation set its update flag and did not clear it again.
    bool DeviceLeftIncomplete() const { return m_bDeviceWritten; }

    // Idle: no operation runs and no PLV information read or comparison
    // with the device is under way.
    bool IsIdle() const { return m_nOperation == OP_IDLE && !m_bReadingPLVInformation && !m_bComparing; }

    // What the program is doing now, and what may run in it. The window asks
    // MayRun for every command as the command arrives, before any handler
    // runs (ui/CommandGate.cpp holds the table of which request each command
    // makes), and its enable rules ask the same; the close path and the
    // timer ask it too. A menu opened during an operation may be used after
    // it ended, so the answer is the one of the moment the command runs.
    enum class Activity { Idle, Operation, LinkCall, ModalBox, Closing };
    Activity CurrentActivity() const;
    enum class Request {
        Start,       // starts something: an operation, a file command, a dialog of the record
        Stop,        // Stop: only while an operation runs
        Beside,      // runs beside an operation too: the port choice, the windows that watch it, help
        Monitoring,  // belongs to a running monitoring (Log to CSV)
        Tick,        // the engine's timer
        Close,       // closing the window and the program
    };
    bool MayRun(Request request) const { return MayRun(request, CurrentActivity()); }
    bool MayRun(Request request, Activity now) const;
    // From here on nothing runs: the close path has begun.
    void BeginClosing() { m_bClosing = true; }
    // The start-up upload's first tick waits until start-up has finished
    // (window shown, settings read).
    void HoldStartupTick(bool hold) { m_bStartupPending = hold; }

    // Commands.
    void OnUpload();
    void OnDownload();
    void OnMonitor();
    void OnStop();
    void OnSetIdentity();
    void OnPLVInformation();
    // Starts the upload that follows the view's creation: no question, no sound.
    void StartStartupUpload();

    // One timer tick: runs the step stored in m_nStep.
    void OnTimer(unsigned id);
    void NextStep(int step, int progress, unsigned delay);
    void EndOperation(bool validate);
    void AbortOperation();
    void ReportFailure();
    bool ReportTransfer(bool ok);
    bool RunBatch(VeskXferBatch& batch, unsigned pause = 0);
    // Dispatches events for that long, sleeping in the context's poll
    // between them (the link's wait).
    static void PumpMessages(unsigned milliseconds);

    // Transfer steps; each answers true on success and has reported a failure.
    bool CheckDevice();
    bool ReadIdentity();
    bool ReadTag();
    bool WriteTag();
    bool ReadDeviceStatus();
    bool ReadPLVEnables();
    bool WritePLVEnables();
    bool ReadHartRetries();
    bool WriteHartRetries();
    bool ReadPLVChannel(int plv, int channel);
    bool ReadAlarms();
    bool WriteAlarms();
    bool ReadModbus();
    bool WriteModbus();
    bool WriteConfigUpdate(std::uint8_t value);
    bool WriteIdentity();
    bool WriteProgramDate();
    bool ReadPLVIdentity(int plv);

    // The status texts into the panel strings (when a status was read), the
    // text of one channel field, and the PLV identity block in words.
    void ComposeStatusTexts();
    wxString ChannelText(int plv, int channel) const;
    wxString FormatPLVIdentity() const;
    // The cycle just read as a log row's sample: the modules of shownPLV
    // (1, 2, or 3 for both) with their values, and the error of a failed
    // cycle (MonitorLog.cpp).
    MonitorSample TakeMonitorSample(int shownPLV, const wxString& error = wxString()) const;

    // What the history records this engine's operations as; unset: by the
    // operation code (a comparison reads the device with Upload's steps).
    std::optional<HistoryOperation> m_historyOperation;
    // The warning about the device last reached when its last download did
    // not finish; empty when it did.
    wxString m_strIncompleteDownload;

    unsigned m_nTimerId = 1;
    // A comparison with the device reads it on the link meanwhile.
    bool m_bComparing = false;
    int m_nOperation = OP_IDLE;
    int m_nStep = STEP_START;
    std::uint32_t m_dwDeviceStatus = 0;
    bool m_bStatusValid = false;
    std::uint16_t m_bPLV1WasDisabled = 0;
    std::uint16_t m_bPLV2WasDisabled = 0;
    bool m_bPLV1ValuesValid = false;
    bool m_bPLV2ValuesValid = false;
    float m_fPLV1Values[16] = {};
    // Complete passes over a module's 16 channels while monitoring, and the
    // module of the last one: a window that follows the values (Trends)
    // takes a sample whenever the count moves.
    std::uint64_t m_nMonitorPasses = 0;
    int m_nMonitorPassPLV = 0;
    float m_fPLV2Values[16] = {};
    std::uint16_t m_wPLV1Status[16] = {};
    std::uint16_t m_wPLV2Status[16] = {};
    std::uint8_t m_abPLVIdentity[7] = {};
    // Each module's identity block as the last PLV information read it,
    // and whether it did (a disabled or silent module is not read).
    std::uint8_t m_abModuleIdentity[2][7] = {};
    bool m_bModuleIdentityRead[2] = {false, false};

    // Panel texts the engine writes.
    wxString m_strProgramStatus;
    wxString m_strDeviceStatus;
    wxString m_strPLV1Status;
    wxString m_strPLV2Status;

    // One step of an operation's table.
    struct StepRow {
        int step;
        bool (COperationEngine::*run)();   // nullptr: nothing to do
        void (COperationEngine::*then)();  // nullptr: g_nChannel reset if asked, then next (step, progress, 25)
        int next;
        int progress;
        bool resetChannel;
    };
    static std::span<const StepRow> StepTable(int operation);

protected:
    // The window side.
    virtual IVesk& Link() = 0;
    // The record is the document's, not part of the engine's own state.
    virtual CQVXConfigurationRecord& Record() const = 0;
    virtual bool SetCommIndicator(int kind) = 0;
    virtual void SetBusyIndication(bool busy) = 0;
    virtual void PlayWarningSound() = 0;
    virtual void UpdateStatusDisplay() = 0;
    // False when a page's check or conversion refused what is typed (it has
    // told which field): nothing may go to the device then.
    virtual bool PagesToRecord() = 0;
    virtual void CheckRecord() = 0;
    // The panel's controls loaded from their strings (a data exchange).
    virtual bool RefreshPanel() = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void SetTimer(unsigned milliseconds) = 0;
    virtual void KillTimer() = 0;
    // The PLV page selected on the HART page: 1, 2, or 0 for neither.
    virtual int SelectedPLVPage() const = 0;
    // Runs the identity dialog on the values; true when it was accepted.
    virtual bool EditIdentity(CDeviceIdentity& identity) = 0;
    virtual void ShowPLVInformation(const wxString& plv1, const wxString& plv2) = 0;
    // Whether a call into the link, or a modal box, is under way; the
    // window side knows both.
    virtual bool LinkCallRunning() const { return false; }
    virtual bool ModalBoxShowing() const { return false; }
    // The record now holds what the device holds (an upload or a download
    // ended well).
    virtual void RecordMatchesDevice() {}
    // Tells that the device reached may hold an incomplete configuration.
    virtual void TellIncompleteDownload(const wxString& text);

private:
    void StartOperation(int operation, int statusText);
    // Hands the low byte of the current port to the link.
    void UsePort();
    std::uint8_t PLVDisabled(int plv);
    wxString PLVInformationText(int plv);

    // Step actions of the tables.
    bool UploadStart();
    bool DownloadStart();
    bool MonitorStart();
    bool UploadPLV1Channels();
    bool UploadPLV2Channels();
    bool MonitorPLV1Channels();
    bool MonitorPLV2Channels();
    bool UploadChannels(int plv);
    bool MonitorChannels(int plv);
    bool DownloadFinish();
    bool MonitorRefresh();
    bool WriteConfigUpdateOn();
    bool WriteConfigUpdateOff();
    void EndValidated();
    void MonitorPause();
    void Scheduled();

    // A Stop ends the operation at the next tick, as a failure when the
    // device was left halfway through an update.
    void EndStopped();

    // The history of this engine's operations (OperationHistory.cpp).
    void HistoryBegin(int operation);
    void HistoryDeviceIdentified();
    void HistoryBeforeWrites();
    void HistoryDeviceReached(bool tagRead);
    void HistoryEnd(HistoryOutcome outcome, int failedStep = -1);
    // PLV Information as an identity read: its start, and its end.
    void HistoryIdentityRead(bool begin, bool ok);
    // Looks up the device's last download, once per operation.
    void HistoryCheckDownload();
    void HistoryTell();
    COperationRecorder m_history;
    bool m_bDownloadChecked = false;
    bool m_bDeviceReached = false;      // a ReadIdentity has succeeded on this port
    unsigned m_nReachedPort = 0;
    std::uint32_t m_dwReachedDevice = 0;
    std::optional<std::uint32_t> m_toldDevice;   // told once per device and engine

    bool m_bReadingPLVInformation = false;
    bool m_bClosing = false;
    bool m_bStartupPending = false;
    int m_nStoppedOperation = OP_IDLE;   // what the pending Stop stopped
    bool m_bDeviceWritten = false;       // the device's update flag is set by this operation
};
