#include "link/ContextWait.h"

#include "platform/MonotonicClock.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>

namespace serial {

namespace {

// One wait's own source: the descriptor, watched by the context's poll, and
// the deadline as the source's ready time. Its dispatch only takes note and
// disarms the source; the waiting loop ends the wait, or arms it again. A
// source left armed once due would be ready on every pass of a loop that a
// handler runs inside the wait (a modal dialog's), and as it comes first,
// nothing else of that loop would ever run.
struct WaitSource {
    GSource base;
    int fd;
    gpointer tag;
    GIOCondition events;
    gint64 deadline;
    GIOCondition revents;
    bool fired;
};

// Disarming takes the descriptor out of the poll set, not only its events:
// poll() reports a hang-up (and an error) whatever events were asked for, so
// a descriptor left in the set under a hung-up line would make the source
// ready on every pass of a nested loop, which would then spin.
void Arm(WaitSource* wait, bool armed)
{
    if (armed && !wait->tag && wait->fd >= 0)
        wait->tag = g_source_add_unix_fd(&wait->base, wait->fd, wait->events);
    if (!armed && wait->tag) {
        g_source_remove_unix_fd(&wait->base, wait->tag);
        wait->tag = nullptr;
    }
    g_source_set_ready_time(&wait->base, armed ? wait->deadline : -1);
}

gboolean DispatchWait(GSource* source, GSourceFunc, gpointer)
{
    auto* wait = reinterpret_cast<WaitSource*>(source);
    wait->fired = true;
    if (wait->tag)
        wait->revents = g_source_query_unix_fd(source, wait->tag);
    Arm(wait, false);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_waitFuncs = {nullptr, nullptr, DispatchWait, nullptr, nullptr, nullptr};

short PollEvents(GIOCondition condition)
{
    short events = 0;
    if (condition & G_IO_IN)
        events |= POLLIN;
    if (condition & G_IO_OUT)
        events |= POLLOUT;
    if (condition & G_IO_PRI)
        events |= POLLPRI;
    if (condition & G_IO_ERR)
        events |= POLLERR;
    if (condition & G_IO_HUP)
        events |= POLLHUP;
    if (condition & G_IO_NVAL)
        events |= POLLNVAL;
    return events;
}

GIOCondition Condition(short events)
{
    int condition = 0;
    if (events & POLLIN)
        condition |= G_IO_IN;
    if (events & POLLOUT)
        condition |= G_IO_OUT;
    if (events & POLLPRI)
        condition |= G_IO_PRI;
    return static_cast<GIOCondition>(condition | G_IO_ERR | G_IO_HUP | G_IO_NVAL);
}

// The context this thread may dispatch, with a reference and acquired, or
// null. A thread other than the main one that pushed no context of its own
// must not take the global default context: that is the main thread's, and
// its sources (the windows') would run here.
GMainContext* AcquireContext()
{
    GMainContext* context = g_main_context_ref_thread_default();
    if (!g_main_context_get_thread_default() && gettid() != getpid()) {
        g_main_context_unref(context);
        return nullptr;
    }
    // A context that another thread runs cannot dispatch here.
    if (!g_main_context_acquire(context)) {
        g_main_context_unref(context);
        return nullptr;
    }
    return context;
}

int Wait(pollfd* p, int timeoutMs, const std::function<bool()>* done)
{
    p->revents = 0;
    const monotonic::Deadline deadline(timeoutMs);
    GMainContext* context = AcquireContext();
    if (!context) {
        if (done && (*done)())
            return 1;
        const int ready = poll(p, p->fd >= 0 ? 1 : 0, deadline.RemainingMs());
        return done ? ((*done)() ? 1 : 0) : ready;
    }
    GSource* source = g_source_new(&g_waitFuncs, sizeof(WaitSource));
    auto* wait = reinterpret_cast<WaitSource*>(source);
    wait->fd = p->fd;
    wait->tag = nullptr;
    wait->events = Condition(p->events);
    wait->revents = static_cast<GIOCondition>(0);
    wait->fired = false;
    // GLib's ready time is on the same monotonic clock.
    wait->deadline = deadline.AtUs();
    Arm(wait, true);
    // Ahead of the window's events and timers: a reply that is in ends the
    // wait in the same pass, whatever else is due.
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_attach(source, context);

    int result = 0;
    for (;;) {
        if (done && (*done)()) {
            result = 1;
            break;
        }
        g_main_context_iteration(context, TRUE);
        if (!wait->fired)
            continue;
        if (wait->revents & G_IO_NVAL) {
            errno = EBADF;
            result = -1;
            break;
        }
        if (wait->revents) {
            p->revents = PollEvents(wait->revents);
            result = 1;
            break;
        }
        if (deadline.Passed()) {
            result = done && (*done)() ? 1 : 0;
            break;
        }
        wait->fired = false;
        Arm(wait, true);
    }
    g_source_destroy(source);
    g_source_unref(source);
    g_main_context_release(context);
    g_main_context_unref(context);
    return result;
}

}  // namespace

int ContextPoll(pollfd* p, int timeoutMs)
{
    return Wait(p, timeoutMs, nullptr);
}

void ContextSleep(unsigned ms)
{
    pollfd none{-1, 0, 0};
    Wait(&none, static_cast<int>(ms), nullptr);
}

bool ContextWaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    pollfd none{-1, 0, 0};
    return Wait(&none, timeoutMs, &done) == 1;
}

}  // namespace serial
