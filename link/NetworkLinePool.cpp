#include "link/NetworkLinePool.h"

#include "platform/MonotonicClock.h"

#include <glib.h>

#include <mutex>
#include <vector>

namespace network_pool {

namespace {

struct Parked {
    std::unique_ptr<Line> line;
    std::string address;
    uint32_t baud;
    int64_t until;  // the one monotonic clock, microseconds
};

std::mutex g_lock;
std::vector<Parked> g_parked;

// Takes out the lines whose time is up; they are closed by the caller,
// outside the lock.
std::vector<Parked> Expired(int64_t now)
{
    std::vector<Parked> out;
    for (auto it = g_parked.begin(); it != g_parked.end();) {
        if (it->until <= now) {
            out.push_back(std::move(*it));
            it = g_parked.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

gboolean CloseExpired(gpointer)
{
    std::vector<Parked> done;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        done = Expired(monotonic::NowUs());
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void Park(std::unique_ptr<Line> line, const std::string& address, uint32_t baud)
{
    std::vector<Parked> done;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        const int64_t now = monotonic::NowUs();
        done = Expired(now);
        g_parked.push_back({std::move(line), address, baud, now + int64_t(kIdleMs) * 1000});
    }
    // The close comes from the main context, which the window's loop runs
    // whichever thread parked the line: a worker's own context may be gone
    // by then. Where nothing runs it (a command-line program between two
    // transactions), the next Park or Take closes the line, or the end of
    // the process does.
    GSource* timer = g_timeout_source_new(kIdleMs + 10);
    g_source_set_callback(timer, CloseExpired, nullptr, nullptr);
    g_source_attach(timer, g_main_context_default());
    g_source_unref(timer);
}

std::unique_ptr<Line> Take(const std::string& address, uint32_t baud)
{
    std::vector<Parked> done;
    std::unique_ptr<Line> found;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        done = Expired(monotonic::NowUs());
        for (auto it = g_parked.begin(); it != g_parked.end(); ++it) {
            if (it->address == address && it->baud == baud) {
                found = std::move(it->line);
                g_parked.erase(it);
                break;
            }
        }
    }
    // A server that closed the connection meanwhile (another client took it,
    // it restarted) is connected afresh.
    if (found && !found->Connected())
        found.reset();
    return found;
}

void CloseAll()
{
    std::vector<Parked> done;
    const std::lock_guard<std::mutex> hold(g_lock);
    done.swap(g_parked);
}

}  // namespace network_pool
