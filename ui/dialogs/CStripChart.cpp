/*
 * Draws trend samples as lines over a value grid and a clock-time grid, all scaled to the size
 * given. The setters in the header only store state; Update then refits the value axis if
 * autoscaling and asks for a repaint, which reaches Draw through OnPaint. Draw changes no member,
 * so the same state gives the same picture on another device context. The samples stay the
 * caller's and are read at each paint, so they must outlive their use here.
 */
#include "ui/dialogs/CStripChart.h"

#include "ui/kit/ThemeColours.h"

#include <wx/dcbuffer.h>
#include <wx/datetime.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Sixteen colours told apart on light and dark backgrounds alike: mid
// lightness, no black, navy or maroon, which vanish on a dark one. Each is
// moved lighter or darker for 3 : 1 against the theme's base colour.
constexpr unsigned char kPalette[16][3] = {
    {31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},   {148, 103, 189}, {140, 86, 75},
    {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {130, 190, 0},  {86, 98, 232},   {176, 48, 96},
    {0, 150, 120},   {255, 0, 255},   {120, 160, 200}, {180, 140, 0},
};

constexpr int kLeft = 72;
constexpr int kRight = 12;
constexpr int kTop = 12;
constexpr int kBottom = 28;

// Round label steps for the time axis, in seconds.
constexpr double kTimeSteps[] = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};

// Decimals follow the step: 0.5 gives 1, 0.02 gives 2, and 1 or more gives none. The grid loop
// adds steps up, so its zero may be a tiny negative number; it is set to 0 to avoid a label like
// "-0.0".
wxString ValueLabel(double v, double step)
{
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return wxString::Format("%.*f", decimals, std::fabs(v) < step / 1000 ? 0.0 : v);
}

}  // namespace

CStripChart::CStripChart(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(640, 400), wxFULL_REPAINT_ON_RESIZE)
{
    // The array has no initial value in the class, so it must be filled before the first paint.
    m_shown.fill(true);
    TakeThemeColours();
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        TakeThemeColours();
        Refresh();
        event.Skip();
    });
    // wxAutoBufferedPaintDC requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStripChart::OnPaint, this);
}

wxColour CStripChart::ChannelColour(int channel, const wxColour& base)
{
    // The mask keeps the index inside the palette: channel 16 takes colour 0 again.
    const auto& c = kPalette[channel & 15];
    return theme::Readable(wxColour(c[0], c[1], c[2]), base, 3.0);
}

wxColour CStripChart::ChannelColour(int channel)
{
    return ChannelColour(channel, theme::Base());
}

void CStripChart::TakeThemeColours()
{
    m_base = theme::Base();
    m_text = theme::Text();
    for (int k = 0; k < 16; ++k)
        m_colours[k] = ChannelColour(k, m_base);
}

void CStripChart::Update()
{
    double low = 0;
    double high = 0;
    // When no range is found the axis keeps its last scale.
    if (m_autoscale && m_samples && CTrendHistory::ValueRange(*m_samples, m_now - m_span, m_shown, &low, &high))
        m_axis = NiceScale(low, high, 8);
    Refresh();
}

void CStripChart::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
}

void CStripChart::Draw(wxDC& dc, wxSize size)
{
    dc.SetBackground(wxBrush(m_base));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!gc)
        return;
    const double x0 = kLeft;
    const double y0 = kTop;
    // The floor of 10 keeps the plot's size positive in a tiny window. At 640 by 400 the plot is
    // 556 by 360.
    const double w = std::max(10, size.x - kLeft - kRight);
    const double h = std::max(10, size.y - kTop - kBottom);
    const double t0 = m_now - m_span;
    auto xOf = [&](double t) { return x0 + (t - t0) / m_span * w; };
    // Screen y grows downwards, hence the subtraction: on an axis from 0 to 10, 2.5 lies 90 of 360
    // pixels above the bottom.
    auto yOf = [&](double v) { return y0 + h - (v - m_axis.first) / (m_axis.last - m_axis.first) * h; };

    gc->SetFont(GetFont(), m_text);
    gc->SetPen(wxPen(theme::Mix(m_base, m_text, 0.15)));
    // Value grid and labels.
    for (double v = m_axis.first; v <= m_axis.last + m_axis.step / 2; v += m_axis.step) {
        const double y = yOf(v);
        gc->StrokeLine(x0, y, x0 + w, y);
        const wxString label = ValueLabel(v, m_axis.step);
        double tw = 0, th = 0;
        gc->GetTextExtent(label, &tw, &th);
        gc->DrawText(label, x0 - 6 - tw, y - th / 2);
    }
    // Time grid: clock times at round steps, about six of them.
    double step = kTimeSteps[std::size(kTimeSteps) - 1];
    // The first step giving at most six intervals wins: a span of 600 s takes 120 s (five). Spans
    // beyond 10800 s keep the largest step.
    for (double s : kTimeSteps)
        if (m_span / s <= 6) {
            step = s;
            break;
        }
    // Starts at the first multiple of the step inside the span, so grid lines move with the data
    // as time passes.
    for (double t = std::ceil(t0 / step) * step; t <= m_now; t += step) {
        const double x = xOf(t);
        gc->StrokeLine(x, y0, x, y0 + h);
        const wxString label = wxDateTime(time_t(t)).Format(step < 60 ? "%H:%M:%S" : "%H:%M");
        double tw = 0, th = 0;
        gc->GetTextExtent(label, &tw, &th);
        // Kept inside the window at either end.
        const double left = std::clamp(x - tw / 2, 0.0, std::max(0.0, double(size.x) - tw - 2));
        gc->DrawText(label, left, y0 + h + 6);
    }
    gc->SetPen(wxPen(theme::Mix(m_base, m_text, 0.5)));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRectangle(x0, y0, w, h);
    if (!m_samples)
        return;

    // Keeps lines inside the frame: the first sample may lie left of it, and values may exceed a
    // fixed axis.
    gc->Clip(x0, y0, w, h);
    // From the last sample before the span's start, so that lines enter at the edge.
    auto begin = std::partition_point(m_samples->begin(), m_samples->end(),
                                      [t0](const TrendSample& sample) { return sample.time < t0; });
    // The search above needs samples in ascending time.
    if (begin != m_samples->begin())
        --begin;
    std::vector<wxPoint2DDouble> line;
    for (int k = 0; k < 16; ++k) {
        if (!m_shown[k])
            continue;
        gc->SetPen(wxPen(m_colours[k], 2));
        gc->SetBrush(wxBrush(m_colours[k]));
        // Ends one unbroken run. A lone point between gaps has no line to show it, so it becomes a
        // dot.
        auto flush = [&] {
            if (line.size() > 1)
                gc->StrokeLines(line.size(), line.data());
            else if (line.size() == 1)
                gc->DrawEllipse(line[0].m_x - 2, line[0].m_y - 2, 4, 4);
            line.clear();
        };
        for (auto it = begin; it != m_samples->end(); ++it) {
            const TrendSample& sample = *it;
            const float v = sample.values[k];
            if (!std::isfinite(v)) {
                flush();
                continue;
            }
            line.emplace_back(xOf(sample.time), yOf(v));
        }
        // Without this the last run would be lost, or joined to the next channel's line.
        flush();
    }
    gc->ResetClip();
}
