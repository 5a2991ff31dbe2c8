// The link's waits, run inside the calling thread's GLib main context: the
// thread sleeps in the context's own poll until the serial descriptor is
// ready, the deadline passes or another source of the context (an X event, a
// window timer) is due, and what is due meanwhile is dispatched. Without a
// GUI the context holds no other source and a wait is a plain poll.
#pragma once

#include <poll.h>

namespace serial {

// poll() on one descriptor, with the context's sources dispatched while it
// waits: 1 when `p->fd` is ready (p->revents says how), 0 after `timeoutMs`
// (negative: no time limit), -1 with errno for a descriptor that cannot be
// watched. A negative `p->fd` gives a timed wait only.
int ContextPoll(pollfd* p, int timeoutMs);

// Waits `ms` milliseconds the same way.
void ContextSleep(unsigned ms);

}  // namespace serial
