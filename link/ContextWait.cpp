#include "link/ContextWait.h"

#include <glib.h>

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
    gpointer tag;
    GIOCondition events;
    gint64 deadline;
    GIOCondition revents;
    bool fired;
};

void Arm(WaitSource* wait, bool armed)
{
    if (wait->tag)
        g_source_modify_unix_fd(&wait->base, wait->tag, armed ? wait->events : static_cast<GIOCondition>(0));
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

}  // namespace

int ContextPoll(pollfd* p, int timeoutMs)
{
    p->revents = 0;
    GMainContext* context = g_main_context_ref_thread_default();
    // A context that another thread runs cannot dispatch here: plain poll.
    if (!g_main_context_acquire(context)) {
        g_main_context_unref(context);
        return poll(p, p->fd >= 0 ? 1 : 0, timeoutMs);
    }
    GSource* source = g_source_new(&g_waitFuncs, sizeof(WaitSource));
    auto* wait = reinterpret_cast<WaitSource*>(source);
    wait->events = Condition(p->events);
    wait->tag = p->fd >= 0 ? g_source_add_unix_fd(source, p->fd, wait->events) : nullptr;
    wait->revents = static_cast<GIOCondition>(0);
    wait->fired = false;
    const gint64 deadline = timeoutMs < 0 ? -1 : g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    wait->deadline = deadline;
    g_source_set_ready_time(source, deadline);
    // Ahead of the window's events and timers: a reply that is in ends the
    // wait in the same pass, whatever else is due.
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_attach(source, context);

    int result = 0;
    for (;;) {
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
        if (deadline >= 0 && g_get_monotonic_time() >= deadline)
            break;
        wait->fired = false;
        Arm(wait, true);
    }
    g_source_destroy(source);
    g_source_unref(source);
    g_main_context_release(context);
    g_main_context_unref(context);
    return result;
}

void ContextSleep(unsigned ms)
{
    pollfd none{-1, 0, 0};
    ContextPoll(&none, static_cast<int>(ms));
}

}  // namespace serial
