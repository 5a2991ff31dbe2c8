#include "ui/dialogs/CTraceWindow.h"

#include "link/TraceLine.h"
#include "platform/ReplaceFile.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/ResourceImages.h"
#include "ui/kit/ThemeColours.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kWindowName[] = "QVXCommunicationTrace";
constexpr int kPollMs = 500;
// The widest text each column holds, by which it is sized in the window's
// font: time, port, kind, a frame's bytes, its outcome.
const char* const kColumnSamples[] = {"000000.000000", "COM255", "TIMEOUT", "", "error 0x80000000, attempt 3"};
// Bytes the frame column shows whole; longer frames run on past its edge.
constexpr int kShownFrameBytes = 24;

bool IsError(const CTraceWindow::Row& row)
{
    return row.kind == VESK_TRACE_TIMEOUT || row.kind == VESK_TRACE_FAIL ||
           (row.kind == VESK_TRACE_RX && row.code != 0);
}

// Beside the main window where the screen has room, else as far to the
// right as it fits, below the main window's menu bar: never over the menus
// the user works with while the trace follows.
void PlaceBeside(wxWindow* window, wxWindow* parent)
{
    wxWindow* main = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (!main)
        return;
    const int display = wxDisplay::GetFromWindow(main);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxRect beside = main->GetScreenRect();
    const wxSize size = window->GetSize();
    wxPoint at(beside.GetRight() + 1, beside.GetTop());
    if (at.x + size.x > screen.GetRight() + 1) {
        at.x = std::max(screen.GetLeft(), screen.GetRight() + 1 - size.x);
        const auto* frame = dynamic_cast<wxFrame*>(main);
        const wxWindow* menus = frame ? frame->GetMenuBar() : nullptr;
        const int below = menus ? menus->GetScreenRect().GetBottom() + 1 : beside.GetTop();
        at.y = below;
    }
    window->Move(at);
}

}  // namespace

CTraceWindow* CTraceWindow::ShowFor(wxWindow* parent)
{
    auto* window = dynamic_cast<CTraceWindow*>(wxWindow::FindWindowByName(kWindowName, parent));
    if (!window) {
        window = new CTraceWindow(parent);
        PlaceBeside(window, parent);
    }
    window->Show();
    window->Raise();
    return window;
}

CTraceWindow::CTraceWindow(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, ResString(IDS_TRACE_TITLE), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, kWindowName),
      m_timer(this)
{
    SetIcons(LoadAppIcons());
    auto* panel = new wxPanel(this);
    m_pause = new wxButton(panel, IDC_TRACE_PAUSE, ResString(IDS_TRACE_PAUSE));
    auto* clear = new wxButton(panel, IDC_TRACE_CLEAR, ResString(IDS_TRACE_CLEAR));
    auto* save = new wxButton(panel, IDC_TRACE_SAVE, ResString(IDS_TRACE_SAVE));
    m_count = new wxStaticText(panel, IDC_TRACE_COUNT, wxString());
    m_list = new TraceList(this, panel);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_pause, 0, wxRIGHT, 6);
    buttons->Add(clear, 0, wxRIGHT, 6);
    buttons->Add(save, 0, wxRIGHT, 12);
    buttons->Add(m_count, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    panel->SetSizer(column);
    m_list->SetMinSize(wxSize(m_list->ColumnsWidth() / 2, m_list->RowHeight() * 6));

    m_pause->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetPaused(!m_paused); });
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Clear(); });
    save->Bind(wxEVT_BUTTON, &CTraceWindow::OnSave, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });

    const HRESULT hr = m_reader.Open();
    if (hr != S_OK)
        m_count->SetLabel(FormatResString(IDS_TRACE_UNAVAILABLE, wxString::Format("%08X", unsigned(hr))));
    // Its least size shows the buttons and the count whole and a few rows;
    // it opens with room for every column.
    const wxSize content = panel->GetBestSize();
    SetMinClientSize(content);
    // The least size was set before the window manager framed the window,
    // so its border may not have been counted: set again once it is.
    Bind(wxEVT_SIZE, [this, panel](wxSizeEvent& event) {
        event.Skip();
        const wxSize content = panel->GetBestSize();
        const wxSize client = GetClientSize();
        if (client.x < content.x || client.y < content.y)
            SetMinClientSize(content);
    });
    SetClientSize(wxSize(std::max(content.x, m_list->ColumnsWidth() + GetCharWidth() * 4),
                         content.y + m_list->RowHeight() * 14));
    if (hr != S_OK)
        return;
    Poll();
    m_timer.Start(kPollMs);
}

VeskTraceFrame CTraceWindow::ToFrame(const Row& row)
{
    VeskTraceFrame frame{};
    frame.timeUs = row.timeUs;
    frame.hr = row.hr;
    frame.port = row.port;
    frame.kind = row.kind;
    frame.vesk_code = row.code;
    frame.attempt = row.attempt;
    frame.size = static_cast<BYTE>(std::min<size_t>(row.bytes.size(), VESK_TRACE_MAX_BYTES));
    std::memcpy(frame.data, row.bytes.data(), frame.size);
    row.address.copy(frame.address, sizeof frame.address - 1);
    return frame;
}

void CTraceWindow::Poll()
{
    m_scratch.clear();
    if (m_reader.ReadNew(&m_scratch) == 0)
        return;
    for (const VeskTraceFrame& f : m_scratch)
        m_rows.push_back({f.timeUs, f.hr, f.port, f.kind, f.vesk_code, f.attempt, {f.data, f.data + f.size},
                          std::string(f.address, strnlen(f.address, sizeof f.address))});
    while (m_rows.size() > kMaxRows)
        m_rows.pop_front();
    // A virtual list repaints what its new count makes visible. It follows
    // the newest frame only while that was in view: a user who scrolled back
    // to an older one keeps it where it is.
    if (!m_paused) {
        const long shown = m_list->GetItemCount();
        const bool following = shown == 0 || m_list->GetTopItem() + m_list->GetCountPerPage() >= shown;
        m_list->SetItemCount(long(m_rows.size()));
        if (following)
            m_list->EnsureVisible(long(m_rows.size()) - 1);
    }
    ShowCount();
}

void CTraceWindow::SetPaused(bool paused)
{
    m_paused = paused;
    m_pause->SetLabel(ResString(paused ? IDS_TRACE_RESUME : IDS_TRACE_PAUSE));
    if (!paused) {
        m_list->SetItemCount(long(m_rows.size()));
        if (!m_rows.empty())
            m_list->EnsureVisible(long(m_rows.size()) - 1);
        m_list->Refresh();
    }
    ShowCount();
}

void CTraceWindow::Clear()
{
    m_rows.clear();
    m_list->SetItemCount(0);
    m_list->Refresh();
    ShowCount();
}

void CTraceWindow::ShowCount()
{
    const wxString count = wxString::Format("%zu", m_rows.size());
    const uint64_t lost = m_reader.Missed();
    wxString text = lost ? FormatResString(IDS_TRACE_COUNT_LOST, count, wxString::Format("%llu", (unsigned long long)lost))
                         : FormatResString(IDS_TRACE_COUNT, count);
    if (m_paused)
        text += ResString(IDS_TRACE_PAUSED);
    m_count->SetLabel(text);
}

int CTraceWindow::SaveText(const wxString& path) const
{
    std::string text;
    for (const Row& row : m_rows)
        text += FormatTraceLine(ToFrame(row)) + '\n';
    return ReplaceFile(std::string(path.fn_str()), [&](int fd) { return WriteAll(fd, text.data(), text.size()); });
}

void CTraceWindow::OnSave(wxCommandEvent&)
{
    wxFileDialog dialog(this, ResString(IDS_TRACE_SAVE_TITLE), wxString(), "trace.txt", ResString(IDS_TRACE_FILTER),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    if (const int err = SaveText(path))
        AfxMessageBox(FormatResString(IDS_TRACE_SAVE_FAILED, path,
                                      wxString::FromUTF8(WriteFailureReason(std::string(path.fn_str()), err))),
                      MB_OK | MB_ICONEXCLAMATION);
}

// ---- The list ---------------------------------------------------------------

CTraceWindow::TraceList::TraceList(CTraceWindow* owner, wxWindow* parent)
    : wxListCtrl(parent, IDC_TRACE_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxBORDER_THEME),
      m_owner(owner)
{
    // Wide enough for the heading and the widest text, in this font, with
    // the cell's padding.
    const int padding = GetCharWidth() * 3;
    for (int c = 0; c < 5; ++c) {
        const wxString heading = ResString(IDS_TRACE_COLUMNS + c);
        const wxString sample = c == 3 ? wxString('0', kShownFrameBytes * 3 - 1) : wxString(kColumnSamples[c]);
        const int width = std::max(GetTextExtent(heading).x, GetTextExtent(sample).x) + padding;
        AppendColumn(heading, c == 0 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, width);
    }
    TakeThemeColours();
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        TakeThemeColours();
        Refresh();
        event.Skip();
    });
}

void CTraceWindow::TraceList::TakeThemeColours()
{
    // Errors in the theme's error colour, retries on a tint of its warning
    // colour, late replies in a dimmed text colour; each checked against
    // the background it is drawn on, so that it reads in a dark theme too.
    const wxColour base = theme::Base();
    const wxColour text = theme::Text();
    const wxColour error = theme::Named("error_color", wxColour(190, 0, 0));
    const wxColour retryBack = theme::Mix(base, theme::Named("warning_color", wxColour(245, 194, 17)), 0.3);
    m_error.SetTextColour(theme::Readable(error, base));
    m_errorRetry.SetTextColour(theme::Readable(error, retryBack));
    m_errorRetry.SetBackgroundColour(retryBack);
    m_retry.SetBackgroundColour(retryBack);
    m_retry.SetTextColour(theme::Readable(text, retryBack));
    m_late.SetTextColour(theme::Readable(theme::Mix(text, base, 0.45), base));
}

const wxItemAttr& CTraceWindow::TraceList::MarkAttr(Mark mark) const
{
    switch (mark) {
    case Mark::Error: return m_error;
    case Mark::ErrorRetry: return m_errorRetry;
    case Mark::Retry: return m_retry;
    case Mark::Late: break;
    }
    return m_late;
}

int CTraceWindow::TraceList::ColumnsWidth() const
{
    int width = 0;
    for (int c = 0; c < GetColumnCount(); ++c)
        width += GetColumnWidth(c);
    return width;
}

int CTraceWindow::TraceList::RowHeight() const
{
    return GetCharHeight() + GetCharHeight() / 2 + 4;
}

wxString CTraceWindow::TraceList::OnGetItemText(long item, long column) const
{
    const auto& rows = m_owner->Rows();
    if (item < 0 || size_t(item) >= rows.size())
        return wxString();
    const Row& row = rows[size_t(item)];
    switch (column) {
    case 0: return wxString::Format("%lld.%06lld", (long long)(row.timeUs / 1000000), (long long)(row.timeUs % 1000000));
    case 1: return wxString::FromUTF8(TracePortName(ToFrame(row)));
    case 2: return TraceKindName(row.kind);
    case 3: return TraceHex(ToFrame(row));
    case 4: return TraceOutcome(ToFrame(row));
    default: return wxString();
    }
}

wxItemAttr* CTraceWindow::TraceList::OnGetItemAttr(long item) const
{
    const auto& rows = m_owner->Rows();
    if (item < 0 || size_t(item) >= rows.size())
        return nullptr;
    const Row& row = rows[size_t(item)];
    if (IsError(row))
        return row.attempt > 1 ? &m_errorRetry : &m_error;
    if (row.kind == VESK_TRACE_LATE)
        return &m_late;
    if (row.attempt > 1)
        return &m_retry;
    return nullptr;
}
