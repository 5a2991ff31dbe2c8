#include "cli/PortBench.h"

#include "cli/Console.h"
#include "platform/MonotonicClock.h"
#include "platform/com/Com.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <glib.h>
#include <wx/strconv.h>
#include <wx/uilocale.h>

#include <algorithm>
#include <thread>

namespace {

// A thread's own main context for as long as it lives, so that nothing of
// another port's (or the process's default context) is dispatched here.
class ThreadContext {
public:
    ThreadContext() : m_context(g_main_context_new()) { g_main_context_push_thread_default(m_context); }
    ~ThreadContext()
    {
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

private:
    GMainContext* m_context;
};

}  // namespace

wxString CPortTask::Prefix() const
{
    return wxString::Format("COM%u: ", m_port);
}

void CPortTask::Out(const wxString& text)
{
    std::string lines = text.utf8_string() + "\n";
    if (!m_bench->m_settings.stream) {
        m_out += lines;
        return;
    }
    if (m_bench->m_ports.size() > 1) {
        // Every line after the port's name.
        const std::string prefix = Prefix().utf8_string();
        std::string prefixed;
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t end = lines.find('\n', at) + 1;
            prefixed += prefix + lines.substr(at, end - at);
            at = end;
        }
        lines = prefixed;
    }
    console::Output(lines);
}

void CPortTask::Err(const wxString& text)
{
    console::Error(text, Prefix());
}

void CPortTask::Progress(int percent, const wxString& status, const wxString& step)
{
    CPortBench& bench = *m_bench;
    const std::lock_guard lock(bench.m_lock);
    CPortBench::Slot& slot = bench.m_slots[m_index];
    slot.percent = percent;
    slot.status = status;
    slot.step = step;
    bench.DrawProgress();
}

CPortBench::CPortBench(std::vector<unsigned> ports, Settings settings)
    : m_ports(std::move(ports)), m_settings(settings), m_slots(m_ports.size()), m_status(m_ports.size(), 0)
{
}

std::vector<int> CPortBench::Run(const Job& job, const std::atomic<bool>* stop, const Job& skipped)
{
    // wxWidgets makes its text converters and its current locale (asked by
    // the number formatting) on first use, unguarded: made here, before any
    // port's thread can race to make them and lose one of the two made.
    (void)wxUILocale::GetCurrent();
    (void)wxConvLibc;
    (void)wxConvISO8859_1;
    (void)wxConvUTF8;
    (void)wxConvWhateverWorks;
    (void)wxConvLocal;
    console::EnableProgress(m_settings.progress);
    const std::size_t count = m_ports.size();
    const std::size_t threads = m_settings.jobs == 0 ? count : std::min<std::size_t>(m_settings.jobs, count);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < threads; ++i)
        workers.emplace_back([&] { Worker(job, stop, skipped); });
    for (std::thread& worker : workers)
        worker.join();
    console::ClearProgress();
    return m_status;
}

void CPortBench::Worker(const Job& job, const std::atomic<bool>* stop, const Job& skipped)
{
    const ThreadContext context;
    // The link is created by program identifier on this thread.
    const bool com = SUCCEEDED(CoInitialize(nullptr));
    for (std::size_t index = m_next++; index < m_ports.size(); index = m_next++) {
        CPortTask task;
        task.m_bench = this;
        task.m_port = m_ports[index];
        task.m_index = index;
        int status = 0;
        if (!com) {
            task.Err("Could not initialize COM");
            status = 3;
        } else if (stop && *stop && skipped) {
            status = skipped(task);
        } else {
            status = job(task);
        }
        Finish(task, status);
    }
    if (com)
        CoUninitialize();
}

void CPortBench::Finish(CPortTask& task, int status)
{
    const std::lock_guard lock(m_lock);
    Slot& slot = m_slots[task.m_index];
    slot.finished = true;
    slot.failed = status != 0;
    slot.out = std::move(task.m_out);
    m_status[task.m_index] = status;
    // The ports before it first: output in port order, each port whole.
    std::string ready;
    for (; m_printed < m_slots.size() && m_slots[m_printed].finished; ++m_printed) {
        Slot& done = m_slots[m_printed];
        if (m_settings.headers)
            ready += FormatResString(IDS_CLI_PORT_HEADER, wxString::Format("%u", m_ports[m_printed])).utf8_string() +
                     "\n";
        ready += done.out;
        done.out.clear();
    }
    if (!ready.empty())
        console::Output(ready);
    // A port's end is always shown.
    m_drawnMs = 0;
    DrawProgress();
}

void CPortBench::DrawProgress()
{
    if (!m_settings.progress)
        return;
    if (m_slots.size() == 1) {
        const Slot& slot = m_slots[0];
        if (slot.finished || slot.status.empty())
            console::ClearProgress();
        else
            console::Progress(wxString::Format("%3d%% ", slot.percent) + slot.status + ": " + slot.step);
        return;
    }
    // Several ports: a few lines a second at most, for all of them together.
    const int64_t now = monotonic::NowMs();
    if (now - m_drawnMs < 100)
        return;
    m_drawnMs = now;
    int percent = 0;
    unsigned done = 0;
    unsigned failed = 0;
    for (const Slot& slot : m_slots) {
        percent += slot.finished ? 100 : slot.percent;
        if (slot.finished)
            ++(slot.failed ? failed : done);
    }
    wxString line = ResString(IDS_CLI_PORTS_PROGRESS);
    line.Replace("%1", wxString::Format("%zu", m_slots.size()));
    line.Replace("%2", wxString::Format("%u", done));
    line.Replace("%3", wxString::Format("%u", failed));
    console::Progress(wxString::Format("%3d%% ", percent / static_cast<int>(m_slots.size())) + line);
}
