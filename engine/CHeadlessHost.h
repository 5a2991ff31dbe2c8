// The view's operation engine with no window: the same step tables and
// transfer steps on a record of its own, run by a timer that waits the armed
// delay (dispatching pending events meanwhile), so the pacing is the
// window's. The command line drives one host per port; the window reads the
// device into a scratch record with one.
#pragma once

#include "client/CCoVesk.h"
#include "config/CQVXConfigurationRecord.h"
#include "engine/COperationEngine.h"

#include <functional>

class CHeadlessHost : public COperationEngine {
public:
    // Configures the link as the window's view does, on `port`.
    explicit CHeadlessHost(unsigned port);

    // Plays the armed timer's ticks with their delays until none is armed.
    // Before each tick `stopWanted` (when set) is asked, and a yes stops
    // the operation as the window's Stop does.
    void Run();
    // Whether the last operation failed (it ended without reaching idle).
    bool Failed() const;
    // Whether the last Run was stopped through `stopWanted`.
    bool Stopped() const { return m_stopped; }
    // Where a transfer failed and why, in words, while its failure is being
    // reported: the step, the point and what came back.
    wxString FailureDetail() const;

    CQVXConfigurationRecord record;
    // Whether the record's range check corrects the record after an
    // operation, telling each correction in a message box.
    bool correctRecord = true;
    // Told where the progress bar would move: the percent, the operation's
    // status text and the words of the step about to run.
    std::function<void(int percent, const wxString& status, const wxString& step)> progress;
    // Which PLV page the monitoring cycle reads: 1, 2, or 3 for both.
    int shownPLV = 1;
    // Called at the end of every monitoring cycle, and once when a cycle
    // failed (with the failure's texts).
    std::function<void(const wxString& error)> cycleDone;
    wxString plvInformation[2];
    std::function<bool()> stopWanted;

protected:
    IVesk& Link() override { return m_link; }
    CQVXConfigurationRecord& Record() const override { return const_cast<CQVXConfigurationRecord&>(record); }
    bool SetCommIndicator(int) override { return true; }
    void SetBusyIndication(bool) override {}
    void PlayWarningSound() override {}
    void UpdateStatusDisplay() override;
    // The record is the file's or the device's: there are no pages.
    bool PagesToRecord() override { return true; }
    void CheckRecord() override;
    bool RefreshPanel() override { return true; }
    void SetProgress(int percent) override;
    void SetTimer(unsigned milliseconds) override { m_armed = static_cast<int>(milliseconds); }
    void KillTimer() override { m_armed = -1; }
    int SelectedPLVPage() const override;
    bool EditIdentity(CDeviceIdentity&) override { return false; }
    void ShowPLVInformation(const wxString& plv1, const wxString& plv2) override;

private:
    CCoVesk m_link;
    int m_armed = -1;
    bool m_stopped = false;
};

