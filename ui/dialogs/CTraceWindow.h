// View, Communication Trace: the frames the link component sent and
// received, live, in a list that holds them as rows and draws only the rows
// in view (hours of monitoring stay fast); errors
// in the theme's error colour, retries on a tint of its warning colour,
// late replies dimmed. Pause, Clear and Save as Text. A timer reads the
// component's trace ring twice a second; it runs in the link's fixed
// waits, so a transfer running meanwhile takes no longer.
#pragma once

#include "client/CVeskTraceReader.h"

#include <wx/frame.h>
#include <wx/headerctrl.h>
#include <wx/itemattr.h>
#include <wx/timer.h>

#include <deque>
#include <string>
#include <vector>

class wxButton;
class wxStaticText;

class CTraceWindow : public wxFrame {
public:
    // The one trace window of `parent`, made and shown when there is none yet.
    static CTraceWindow* ShowFor(wxWindow* parent);

    explicit CTraceWindow(wxWindow* parent);

    // One frame as kept by the window.
    struct Row {
        int64_t timeUs;
        int32_t hr;
        uint8_t port, kind, code, attempt;
        std::basic_string<uint8_t> bytes;
        std::string address;  // a network port's; empty for a local one
    };

    // Reads what the ring holds since the last look; called by the timer.
    void Poll();
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    void Clear();
    // Every frame kept, one line each as in a VESK_TRACE file, written whole
    // or not at all; 0, or the errno of the failure.
    int SaveText(const wxString& path) const;

    const std::deque<Row>& Rows() const { return m_rows; }
    static VeskTraceFrame ToFrame(const Row& row);

    // The window keeps at most this many frames, dropping the oldest.
    static constexpr size_t kMaxRows = 1000000;

    // The frames as rows under a heading of five columns, drawn by the
    // window itself: a new frame repaints its own row only, and the rows
    // scroll without laying the window out again.
    class TraceList : public wxWindow {
    public:
        TraceList(CTraceWindow* owner, wxWindow* parent);
        wxString OnGetItemText(long item, long column) const;
        wxItemAttr* OnGetItemAttr(long item) const;

        // How many rows there are; rows that come into view are painted.
        // With `showNewest`, the rows scroll so that the last one is in view.
        void SetItemCount(long count, bool showNewest = false);
        long GetItemCount() const { return m_count; }
        // The first row in view and how many fit whole.
        long GetTopItem() const { return m_top; }
        int GetCountPerPage() const;
        void EnsureVisible(long item);
        long GetSelected() const { return m_selected; }

        int GetColumnCount() const { return int(m_widths.size()); }
        int GetColumnWidth(int column) const { return m_widths[size_t(column)]; }
        wxString ColumnHeading(int column) const;

        // How a row is marked, in the theme's colours.
        enum class Mark { Error, ErrorRetry, Retry, Late };
        const wxItemAttr& MarkAttr(Mark mark) const;
        // All columns side by side; the height the window is sized by per
        // row, in the list's font, and the height a row is drawn in.
        int ColumnsWidth() const;
        int RowHeight() const;
        int LineHeight() const;
        // The list font's character height, kept per font.
        int CharHeight() const;

    private:
        class Rows;
        void TakeThemeColours();
        void ScrollTo(long top, int x);
        void UpdateScrollbars();
        // Whether the last row is in view, kept for a change of the height.
        void NoteNewestShown();
        void Select(long item);

        CTraceWindow* m_owner;
        wxHeaderCtrlSimple* m_header = nullptr;
        Rows* m_rows = nullptr;
        std::vector<int> m_widths;
        long m_count = 0;
        long m_top = 0;
        int m_x = 0;
        long m_selected = -1;
        bool m_newestShown = true;
        mutable wxItemAttr m_error;
        mutable wxItemAttr m_errorRetry;
        mutable wxItemAttr m_retry;
        mutable wxItemAttr m_late;
        // The rows' own colours, taken from the theme with the marks'.
        wxColour m_base, m_text, m_rule;
        mutable wxFont m_charHeightFont;
        mutable int m_charHeight = 0;
    };
    TraceList* List() const { return m_list; }

private:
    void ShowCount();
    void OnSave(wxCommandEvent& event);

    CVeskTraceReader m_reader;
    std::deque<Row> m_rows;
    std::vector<VeskTraceFrame> m_scratch;
    bool m_paused = false;
    TraceList* m_list = nullptr;
    wxButton* m_pause = nullptr;
    wxStaticText* m_count = nullptr;
    wxTimer m_timer;
};
