// The engine without a window: the hooks record what the view would show,
// the timer is a number, and RunUntilIdle plays the ticks one after another.
#pragma once

#include "config/CQVXConfigurationDoc.h"
#include "engine/Globals.h"
#include "engine/COperationEngine.h"
#include "tests/client/MessageBoxRecorder.h"
#include "tests/engine/FakeDevice.h"

#include <functional>
#include <vector>

class EngineHost : public COperationEngine {
public:
    EngineHost() { g_nCommPort = 1; }

    // Plays the armed timer's ticks until none is armed or the limit is hit;
    // the number of ticks.
    int RunUntilIdle(int limit = 1000)
    {
        int ticks = 0;
        while (armed >= 0 && ticks < limit) {
            armed = -1;
            OnTimer(m_nTimerId);
            ++ticks;
        }
        return ticks;
    }
    // Plays exactly n ticks (or fewer when the timer goes off).
    void Tick(int n = 1)
    {
        for (int i = 0; i < n && armed >= 0; ++i) {
            armed = -1;
            OnTimer(m_nTimerId);
        }
    }

    FakeDevice device;
    CQVXConfigurationDoc record;
    MessageBoxRecorder boxes;

    int armed = -1;                    // the armed delay, -1 when off
    std::vector<unsigned> delays;      // every delay armed
    std::vector<int> progress;         // every progress position
    std::vector<int> indications;      // every SetCommIndicator kind
    std::vector<bool> busy;            // every SetBusyIndication
    int sounds = 0;
    int displays = 0;                  // UpdateStatusDisplay calls
    int checks = 0;                    // CheckRecord calls
    int pagesTaken = 0;                // PagesToRecord calls
    int selectedPage = 1;
    std::function<bool(CDeviceIdentity&)> identityDialog;
    wxString shownPLV1, shownPLV2;
    bool plvShown = false;

protected:
    IVesk& Link() override { return device; }
    CQVXConfigurationDoc& Record() const override { return const_cast<CQVXConfigurationDoc&>(record); }
    bool SetCommIndicator(int kind) override
    {
        indications.push_back(kind);
        return true;
    }
    void SetBusyIndication(bool value) override { busy.push_back(value); }
    void PlayWarningSound() override { ++sounds; }
    void UpdateStatusDisplay() override
    {
        ++displays;
        m_strDeviceStatus.clear();
        m_strPLV1Status.clear();
        m_strPLV2Status.clear();
        ComposeStatusTexts();
    }
    bool PagesToRecord() override
    {
        ++pagesTaken;
        return pagesTakeable;
    }
    bool pagesTakeable = true;
    void CheckRecord() override { ++checks; }
    bool RefreshPanel() override { return true; }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void SetTimer(unsigned milliseconds) override
    {
        armed = static_cast<int>(milliseconds);
        delays.push_back(milliseconds);
    }
    void KillTimer() override { armed = -1; }
    int SelectedPLVPage() const override { return selectedPage; }
    bool EditIdentity(CDeviceIdentity& identity) override { return identityDialog && identityDialog(identity); }
    void ShowPLVInformation(const wxString& plv1, const wxString& plv2) override
    {
        plvShown = true;
        shownPLV1 = plv1;
        shownPLV2 = plv2;
    }
};
