/*
 * Builds a frame with a strip chart and a sixteen-channel legend, and feeds both from the engine's
 * monitoring values. A timer calls Poll, which compares the engine's pass counter with the one
 * last seen, puts a new pass into m_history under its module, and then hands that module's samples
 * to the chart. The legend, span and autoscale controls go through the same public setters that
 * other code can call, and each setter updates the control and the chart together. The engine is
 * fetched anew through m_engine on each poll, so no pointer to it is kept between polls.
 */
#include "ui/dialogs/CTrendsWindow.h"

#include "engine/COperationEngine.h"
#include "engine/OperationCodes.h"
#include "ui/kit/ResourceImages.h"
#include "ui/kit/ThemeColours.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include <algorithm>
#include <cmath>

namespace {

// ShowFor finds an open window by this name, so the constructor has to give the frame the same
// one.
constexpr char kWindowName[] = "QVXTrends";
constexpr int kPollMs = 500;
// Seconds, indexed by the selection of m_span; ascending order matters to the widening loop in
// Poll.
constexpr double kSpans[] = {60, 600, 3600};
// A new window has only the samples it takes from now on, so it opens on the
// shortest span and widens as they outgrow it, until a span is chosen.
constexpr int kDefaultSpan = 0;

// A square of the channel's colour as high as the text beside it, on the
// theme's base colour and rimmed in its text colour, so that it stands out
// from a light or a dark window alike.
wxBitmap Swatch(const wxColour& colour, int side)
{
    wxBitmap bitmap(side, side);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(theme::Base()));
    dc.Clear();
    dc.SetPen(wxPen(theme::Mix(colour, theme::Text(), 0.4)));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(1, 1, side - 2, side - 2);
    // The bitmap is taken out of the DC before it is returned, since a bitmap still selected into
    // a DC must not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

CTrendsWindow* CTrendsWindow::ShowFor(wxWindow* parent, EngineSource engine)
{
    // The cast turns a window of another class that bears the name into null, so a new one is
    // made. When a window is found, it keeps its own engine source and the one passed in is
    // dropped.
    auto* window = dynamic_cast<CTrendsWindow*>(wxWindow::FindWindowByName(kWindowName, parent));
    if (!window)
        window = new CTrendsWindow(parent, std::move(engine));
    window->Show();
    window->Raise();
    return window;
}

double CTrendsWindow::Now() { return double(wxGetUTCTimeMillis().GetValue()) / 1000.0; }

CTrendsWindow::CTrendsWindow(wxWindow* parent, EngineSource engine)
    : wxFrame(parent, wxID_ANY, ResString(IDS_TRENDS_TITLE), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, kWindowName),
      m_engine(std::move(engine)),
      m_timer(this)
{
    SetIcons(LoadAppIcons());
    auto* panel = new wxPanel(this);
    m_span = new wxChoice(panel, IDC_TRENDS_SPAN);
    for (int i = 0; i < 3; ++i)
        m_span->Append(ResString(IDS_TRENDS_SPANS + i));
    m_span->SetSelection(kDefaultSpan);
    m_autoscale = new wxCheckBox(panel, IDC_TRENDS_AUTOSCALE, ResString(IDS_TRENDS_AUTOSCALE));
    m_autoscale->SetValue(true);
    m_state = new wxStaticText(panel, IDC_TRENDS_STATE, wxString());
    m_chart = new CStripChart(panel, IDC_TRENDS_CHART);
    // Setting the choice in code raises no event, so the chart has to be given the same span
    // separately.
    m_chart->SetSpan(kSpans[kDefaultSpan]);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_span, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    top->Add(m_autoscale, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    top->Add(m_state, 1, wxALIGN_CENTER_VERTICAL);

    const int swatch = std::max(10, GetCharHeight() * 3 / 4);
    auto* legend = new wxFlexGridSizer(3, 4, 6);
    legend->AddGrowableCol(2);
    for (int k = 0; k < 16; ++k) {
        legend->Add(new wxStaticBitmap(panel, wxID_ANY, Swatch(CStripChart::ChannelColour(k), swatch)), 0,
                    wxALIGN_CENTER_VERTICAL);
        m_channels[k] = new wxCheckBox(panel, IDC_TRENDS_LEGEND + 100 + k,
                                       FormatResString(IDS_TRENDS_CHANNEL, wxString::Format("%d", k)));
        m_channels[k]->SetValue(true);
        m_channels[k]->Bind(wxEVT_CHECKBOX, [this, k](wxCommandEvent& e) { ShowChannel(k, e.IsChecked()); });
        legend->Add(m_channels[k], 0, wxALIGN_CENTER_VERTICAL);
        m_values[k] = new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        // Room for a wide value is reserved up front; with no autoresize, a label changing from
        // 1.000 to -1000.000 does not shift the legend.
        m_values[k]->SetMinSize(wxSize(m_values[k]->GetTextExtent("-000000.000").x, -1));
        legend->Add(m_values[k], 0, wxALIGN_CENTER_VERTICAL | wxEXPAND);
    }
    auto* all = new wxButton(panel, IDC_TRENDS_ALL, ResString(IDS_TRENDS_ALL));
    auto* none = new wxButton(panel, IDC_TRENDS_NONE, ResString(IDS_TRENDS_NONE));
    auto* allNone = new wxBoxSizer(wxHORIZONTAL);
    allNone->Add(all, 1, wxRIGHT, 6);
    allNone->Add(none, 1);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(legend, 0, wxEXPAND);
    side->Add(allNone, 0, wxEXPAND | wxTOP, 8);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_chart, 1, wxEXPAND | wxRIGHT, 8);
    body->Add(side, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 8);
    column->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    // The plot's least size in the window's font; the window's least size
    // shows the legend and the controls whole beside it, and it opens with
    // room for a plot twice as wide.
    const wxSize plot(GetCharWidth() * 36, GetCharHeight() * 12);
    // Must precede the GetBestSize calls below, which take the plot's least size in through the
    // sizers.
    m_chart->SetMinSize(plot);
    panel->SetSizer(column);
    SetMinClientSize(panel->GetBestSize());
    SetClientSize(panel->GetBestSize() + wxSize(plot.x, 0));

    m_span->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SetSpan(e.GetSelection()); });
    m_autoscale->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetAutoscale(e.IsChecked()); });
    all->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        for (int k = 0; k < 16; ++k)
            ShowChannel(k, true);
    });
    none->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        for (int k = 0; k < 16; ++k)
            ShowChannel(k, false);
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(Now()); });

    // Opened during monitoring, the last pass already made is the first sample.
    if (const COperationEngine* e = m_engine()) {
        // Starting from the current count keeps values left by an earlier, stopped run from being
        // taken as new. While monitoring, one less is stored: at 7 passes m_passes becomes 6, so
        // the Poll below sees a difference and samples at once. At 0 there is no pass to take.
        m_passes = e->m_nMonitorPasses;
        if (e->m_nOperation == OP_MONITOR && m_passes != 0)
            --m_passes;
    }
    Poll(Now());
    m_timer.Start(kPollMs);
}

void CTrendsWindow::Poll(double now)
{
    const COperationEngine* engine = m_engine();
    if (!engine)
        return;
    const bool monitoring = engine->m_nOperation == OP_MONITOR;
    // Passes are compared, not counted: if the counter went from 5 to 8 between two polls, one
    // sample is added, with the values as they are now. While the module is 0, m_passes stays as
    // it was, so the pass is still pending at the next poll.
    if (engine->m_nMonitorPasses != m_passes && engine->m_nMonitorPassPLV != 0) {
        m_passes = engine->m_nMonitorPasses;
        m_plv = engine->m_nMonitorPassPLV;
        const float* values = m_plv == 1 ? engine->m_fPLV1Values : engine->m_fPLV2Values;
        m_history.Add(m_plv, now, values);
        // Infinite values are shown as NaN too.
        for (int k = 0; k < 16; ++k)
            m_values[k]->SetLabel(std::isfinite(values[k]) ? wxString::Format("%.3f", values[k]) : wxString("NaN"));
    }
    const auto& samples = m_history.Samples(m_plv);
    // Widens by at most one step per poll and does not narrow. On the first span, samples covering
    // 61 s exceed 60 and select the 600 s span; samples covering 700 s would reach the last span
    // one poll later.
    if (!m_bSpanChosen && !samples.empty())
        for (int choice = m_span->GetSelection(); choice < 2; ++choice)
            if (samples.back().time - samples.front().time > kSpans[choice]) {
                // ShowSpan rather than SetSpan, which would count as a choice and end the
                // widening.
                ShowSpan(choice + 1);
                break;
            }
    m_chart->SetSamples(&samples);
    // The time axis moves on only while monitoring; stopped, the chart holds still.
    m_chart->SetNow(monitoring || samples.empty() ? now : samples.back().time);
    m_chart->Update();
    ShowState();
}

void CTrendsWindow::ShowState()
{
    // Count and start time cover all samples kept for the module, not just those within the span
    // shown.
    const auto& samples = m_history.Samples(m_plv);
    if (samples.empty()) {
        m_state->SetLabel(ResString(IDS_TRENDS_WAITING));
        return;
    }
    wxString text = ResString(IDS_TRENDS_SHOWING);
    text.Replace("%1", ResString(m_plv == 1 ? IDS_PLV1 : IDS_PLV2));
    text.Replace("%2", wxString::Format("%zu", samples.size()));
    text.Replace("%3", wxDateTime(time_t(samples.front().time)).Format("%H:%M:%S"));
    m_state->SetLabel(text);
}

int CTrendsWindow::Span() const
{
    return m_span->GetSelection();
}

void CTrendsWindow::SetSpan(int choice)
{
    // Nothing here resets this flag, so the first choice ends automatic widening for the life of
    // the window.
    m_bSpanChosen = true;
    ShowSpan(choice);
}

void CTrendsWindow::ShowSpan(int choice)
{
    // Keeps the index within kSpans; a choice control with no selection reports -1.
    if (choice < 0 || choice > 2)
        return;
    m_span->SetSelection(choice);
    m_chart->SetSpan(kSpans[choice]);
    m_chart->Update();
}

void CTrendsWindow::SetAutoscale(bool on)
{
    // SetValue raises no checkbox event, so calling this from the checkbox's own handler does not
    // recurse.
    m_autoscale->SetValue(on);
    m_chart->SetAutoscale(on);
    m_chart->Update();
}

void CTrendsWindow::ShowChannel(int channel, bool shown)
{
    // The channel counts from 0 and must be below 16, as it indexes m_channels unchecked. A hidden
    // channel is still sampled, so its past values are there when it is shown again.
    m_channels[channel]->SetValue(shown);
    m_chart->SetShown(channel, shown);
    m_chart->Update();
}
