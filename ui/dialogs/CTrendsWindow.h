// Monitoring, Trends: the 16 channels of the module shown, against time,
// while monitoring runs. A legend shows or hides each channel (with its last
// value), the value axis scales itself unless Autoscale is off, and the span
// is the last 1, 10 or 60 minutes. It samples the engine's values after each
// complete pass over the channels, and does nothing to the device itself.
#pragma once

#include "ui/dialogs/CStripChart.h"
#include "ui/dialogs/CTrendHistory.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>

class COperationEngine;
class wxCheckBox;
class wxChoice;
class wxStaticText;

class CTrendsWindow : public wxFrame {
public:
    // Where the engine is: null once it is gone (the program is closing), when
    // the window stops sampling.
    using EngineSource = std::function<const COperationEngine*()>;

    // The one trends window of `parent`, made and shown when there is none yet.
    static CTrendsWindow* ShowFor(wxWindow* parent, EngineSource engine);

    CTrendsWindow(wxWindow* parent, EngineSource engine);

    // Takes a sample when the engine finished a pass since the last look
    // (the timer calls it), at `now` (seconds, wall clock); repaints.
    void Poll(double now);
    // 0, 1, 2: the last 1, 10 or 60 minutes. The window opens on the first
    // and widens as its samples outgrow it, until a span is chosen.
    void SetSpan(int choice);
    int Span() const;
    void SetAutoscale(bool on);
    void ShowChannel(int channel, bool shown);

    CStripChart* Chart() const { return m_chart; }
    const CTrendHistory& History() const { return m_history; }
    int ShownPLV() const { return m_plv; }

    static double Now();

private:
    void ShowState();
    // The span shown, chosen or not.
    void ShowSpan(int choice);

    EngineSource m_engine;
    CTrendHistory m_history;
    std::uint64_t m_passes = 0;
    int m_plv = 1;
    CStripChart* m_chart = nullptr;
    wxChoice* m_span = nullptr;
    bool m_bSpanChosen = false;
    wxCheckBox* m_autoscale = nullptr;
    wxCheckBox* m_channels[16] = {};
    wxStaticText* m_values[16] = {};
    wxStaticText* m_state = nullptr;
    wxTimer m_timer;
};
