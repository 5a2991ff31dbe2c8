// The program's one wait, run inside the calling thread's GLib main context:
// the thread sleeps in the context's own poll until the descriptor is ready,
// the deadline passes or another source of the context (an X event, a window
// timer) is due, and what is due meanwhile is dispatched. Without a GUI the
// context holds no other source and a wait is a plain poll. The link's reads,
// the engine's pacing and the printer search all wait here.
#pragma once

#include <poll.h>

#include <functional>

namespace serial {

// poll() on one descriptor, with the context's sources dispatched while it
// waits: 1 when `p->fd` is ready (p->revents says how), 0 after `timeoutMs`
// (negative: no time limit), -1 with errno for a descriptor that cannot be
// watched. A negative `p->fd` gives a timed wait only.
//
// The context is the thread's default one (g_main_context_push_thread_default),
// on the main thread else the global default context. A thread with no
// context of its own, or one whose context another thread runs, dispatches
// nothing and waits in a plain poll().
int ContextPoll(pollfd* p, int timeoutMs);

// Waits `ms` milliseconds the same way.
void ContextSleep(unsigned ms);

// Dispatches the same way until `done()` answers true, asked after every
// dispatch, or `timeoutMs` has passed: whether it was done. Where nothing is
// dispatched (see ContextPoll), only another thread can make it done, and it
// is asked again at the deadline.
bool ContextWaitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace serial
