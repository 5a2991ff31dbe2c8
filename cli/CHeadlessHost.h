// The view's operation engine with no window: the same step tables and
// transfer steps, run by a timer that sleeps for the armed delay, so the
// pacing is the window's. Message boxes go to standard error; the progress
// bar becomes a line on a terminal. The command line drives one host per port.
#pragma once

#include "client/CCoVesk.h"
#include "config/CQVXConfigurationRecord.h"
#include "engine/COperationEngine.h"
#include "platform/MessageBox.h"

#include <functional>
#include <vector>

class CHeadlessHost : public COperationEngine {
public:
    // Configures the link as the window's view does, on `port`.
    explicit CHeadlessHost(unsigned port);

    // Plays the armed timer's ticks with their delays until none is armed.
    void Run();
    // Whether the last operation failed (it ended without reaching idle).
    bool Failed() const;

    CQVXConfigurationRecord record;
    // Whether the record's range check corrects the record after an
    // operation, telling each correction on standard error.
    bool correctRecord = true;
    // Draws "percent step" on standard error while the progress moves.
    bool progressLine = false;
    // Which PLV page the monitoring cycle reads: 1, 2, or 3 for both.
    int shownPLV = 1;
    // Called at the end of every monitoring cycle, and once when a cycle
    // failed (with the failure's texts).
    std::function<void(const wxString& error)> cycleDone;
    wxString plvInformation[2];

    // Ends the progress line, when one is drawn.
    void ClearProgress();

protected:
    IVesk& Link() override { return m_link; }
    CQVXConfigurationRecord& Record() const override { return const_cast<CQVXConfigurationRecord&>(record); }
    bool SetCommIndicator(int) override { return true; }
    void SetBusyIndication(bool) override {}
    void PlayWarningSound() override {}
    void UpdateStatusDisplay() override;
    // The record is the file's or the device's: there are no pages.
    void PagesToRecord() override {}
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
    bool m_progressShown = false;
};

// The message boxes of the command line: each text on standard error (the
// question of an operation is answered by `answer`), and every text since
// the last TakeErrors kept for a log row.
class CConsoleBoxes {
public:
    CConsoleBoxes();
    ~CConsoleBoxes();
    CConsoleBoxes(const CConsoleBoxes&) = delete;
    CConsoleBoxes& operator=(const CConsoleBoxes&) = delete;

    // Answers a Yes/No question; without one, every question is answered Yes.
    std::function<int(const wxString& question)> answer;
    wxString TakeErrors();
    // Clears a drawn progress line before a text is written.
    CHeadlessHost* host = nullptr;

private:
    wxString m_errors;
    MessageBoxHandler m_previous;
};

// A box's text with its line breaks as newlines.
wxString ConsoleText(const wxString& text);
