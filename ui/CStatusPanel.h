// The status panel of the main form: its texts bound to the form's edits,
// the progress bar, the communication lamp and the warning sound. It
// touches the panel's controls and the four status texts the engine
// composes; nothing of the record, the pages or the frame.
#pragma once

#include "ui/kit/DataExchange.h"

#include <wx/string.h>

#include <array>

class CCommLamp;
class COperationEngine;
class wxGauge;
class wxWindow;

class CStatusPanel : public CExchangeHost {
public:
    // The program, device and PLV status texts are the engine's members,
    // exchanged here with the panel's own.
    explicit CStatusPanel(COperationEngine& engine) : m_engine(engine) {}

    // The form whose panel this is: its four lamps are gathered into one.
    void Attach(wxWindow* form);
    // The form went with its frame: nothing may point into it any more.
    void Detach();
    // The communication lamp; null when the form has none.
    CCommLamp* Lamp() const { return m_pLamp; }

    // CommOk, CommBad or CommIdle into the text and the lamp, then the
    // panel's controls from their texts; false when that exchange failed.
    bool SetCommIndicator(int kind);
    void SetProgress(int percent);
    // Wave 102, without waiting: the box that follows shows at once.
    void PlayWarningSound();

    // Bound to the form's controls by DoDataExchange.
    wxGauge* m_progress = nullptr;
    wxString m_strDeviceInfo;
    wxString m_strTag;
    wxString m_strCommStatus;

protected:
    wxWindow* ExchangeWindow() override { return m_pForm; }
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The panel's texts other than the communication status, as the last
    // exchange left them.
    std::array<wxString, 6> PanelTexts() const;

    COperationEngine& m_engine;
    wxWindow* m_pForm = nullptr;
    CCommLamp* m_pLamp = nullptr;
    std::array<wxString, 6> m_exchangedPanel;
    // Which green lamp the next CommOk shows; kept across operations.
    bool m_bBlink = false;
};
