// Runs one command on every port of a bench at once. Each port runs on a
// thread of its own with a GLib main context of its own, pushed as the
// thread's default, so the link's waits and the engine's pacing sleep in and
// dispatch that context alone, and with its own COM apartment and message
// boxes; at most `jobs` run at a time. A port's text output is kept until it
// ends and printed in port order; a streaming command (monitor) prints each
// line as it comes, after "COMn: " when there are several ports.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CPortBench;

// One port's run, as its command sees it.
class CPortTask {
public:
    unsigned Port() const { return m_port; }
    // A line (or lines) of the command's output.
    void Out(const wxString& text);
    // A message on standard error, after the port's name.
    void Err(const wxString& text);
    // Where the progress bar stands: the percent and its words.
    void Progress(int percent, const wxString& status, const wxString& step);
    wxString Prefix() const;

private:
    friend class CPortBench;
    CPortBench* m_bench = nullptr;
    unsigned m_port = 0;
    std::size_t m_index = 0;
    std::string m_out;
};

class CPortBench {
public:
    struct Settings {
        bool stream = false;     // print output lines as they come
        bool headers = false;    // "== COMn ==" above each port's kept output
        bool progress = false;   // a progress line on a terminal
        unsigned jobs = 0;       // at most this many at once; 0: all
    };
    using Job = std::function<int(CPortTask&)>;
    CPortBench(std::vector<unsigned> ports, Settings settings);

    // Runs `job` on every port and answers each port's status, in port
    // order. A port whose turn comes after `stop` was set runs `skipped`
    // instead (on its thread, as a job).
    std::vector<int> Run(const Job& job, const std::atomic<bool>* stop = nullptr, const Job& skipped = {});

private:
    friend class CPortTask;
    struct Slot {
        int percent = 0;
        wxString status;
        wxString step;
        bool finished = false;
        bool failed = false;
        std::string out;
    };
    void Worker(const Job& job, const std::atomic<bool>* stop, const Job& skipped);
    void Finish(CPortTask& task, int status);
    void DrawProgress();

    std::vector<unsigned> m_ports;
    Settings m_settings;
    std::vector<Slot> m_slots;
    std::vector<int> m_status;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_lock;   // the slots, the printing and the progress line
    std::size_t m_printed = 0;
    int64_t m_drawnMs = 0;   // when the progress line of several ports was drawn
};
