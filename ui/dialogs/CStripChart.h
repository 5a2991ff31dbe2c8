// A strip chart of 16 channels against time, drawn with wxGraphicsContext:
// a time axis over the chosen span ending now, a value axis in round steps,
// and one line per shown channel (a non-finite value breaks the line).
#pragma once

#include "ui/dialogs/CTrendHistory.h"

#include <wx/colour.h>
#include <wx/window.h>

#include <array>

class CStripChart : public wxWindow {
public:
    CStripChart(wxWindow* parent, wxWindowID id);

    // A channel's colour (0 to 15) on the theme's base colour, or on `base`.
    static wxColour ChannelColour(int channel);
    static wxColour ChannelColour(int channel, const wxColour& base);

    // What to draw: the samples (kept by the caller), the span in seconds
    // ending at `now`, the channels shown, and the value axis.
    void SetSamples(const std::deque<TrendSample>* samples) { m_samples = samples; }
    void SetSpan(double seconds) { m_span = seconds; }
    void SetNow(double now) { m_now = now; }
    void SetShown(int channel, bool shown) { m_shown[channel] = shown; }
    bool IsShown(int channel) const { return m_shown[channel]; }
    const std::array<bool, 16>& Shown() const { return m_shown; }
    // With autoscale the value axis follows the shown values; without, it
    // stays where it was last.
    void SetAutoscale(bool on) { m_autoscale = on; }
    AxisScale ValueAxis() const { return m_axis; }

    // Recomputes the value axis (when autoscaling) and repaints.
    void Update();

    // The same drawing on any device context, for pictures and tests.
    void Draw(wxDC& dc, wxSize size);

private:
    void OnPaint(wxPaintEvent& event);
    // Background, text and channel colours from the theme, again when it changes.
    void TakeThemeColours();

    wxColour m_base;
    wxColour m_text;
    std::array<wxColour, 16> m_colours;

    const std::deque<TrendSample>* m_samples = nullptr;
    double m_span = 600;
    double m_now = 0;
    std::array<bool, 16> m_shown;
    bool m_autoscale = true;
    AxisScale m_axis{0, 1, 10};
};
