// View, Communication Trace: the frames the link component sent and
// received, live, in a virtual list (hours of monitoring stay fast); errors
// in the theme's error colour, retries on a tint of its warning colour,
// late replies dimmed. Pause, Clear and Save as Text. A timer reads the
// component's trace ring twice a second; it runs in the link's fixed
// waits, so a transfer running meanwhile takes no longer.
#pragma once

#include "client/CVeskTraceReader.h"

#include <wx/frame.h>
#include <wx/listctrl.h>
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

    class TraceList : public wxListCtrl {
    public:
        TraceList(CTraceWindow* owner, wxWindow* parent);
        wxString OnGetItemText(long item, long column) const override;
        wxItemAttr* OnGetItemAttr(long item) const override;

        // How a row is marked, in the theme's colours.
        enum class Mark { Error, ErrorRetry, Retry, Late };
        const wxItemAttr& MarkAttr(Mark mark) const;
        // All columns side by side; one row's height in the list's font.
        int ColumnsWidth() const;
        int RowHeight() const;

    private:
        void TakeThemeColours();

        CTraceWindow* m_owner;
        mutable wxItemAttr m_error;
        mutable wxItemAttr m_errorRetry;
        mutable wxItemAttr m_retry;
        mutable wxItemAttr m_late;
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
