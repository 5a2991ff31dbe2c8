// The wait in the thread's main context: a hang-up under a loop run inside
// the wait, and which context a thread may dispatch.
#include "link/ContextWait.h"

#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A context pushed as the calling thread's own for the life of the object.
struct OwnContext {
    OwnContext() : context(g_main_context_new()) { g_main_context_push_thread_default(context); }
    ~OwnContext()
    {
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    GMainContext* context;
};

// What the hang-up test's timer does: hang up the line, then run a loop of
// its own (a modal dialog's) for a while, counting its passes.
struct NestedLoop {
    GMainContext* context;
    int hangUpFd;
    int passes = 0;
};

gboolean HangUpAndRunNestedLoop(gpointer data)
{
    auto* nested = static_cast<NestedLoop*>(data);
    close(nested->hangUpFd);
    bool over = false;
    GSource* timer = g_timeout_source_new(300);
    g_source_set_callback(
        timer, [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &over, nullptr);
    g_source_attach(timer, nested->context);
    // A spinning loop would never see its timer, which has a lower priority
    // than the wait: it is ended after as many passes as it never needs.
    while (!over && nested->passes < 100000) {
        g_main_context_iteration(nested->context, TRUE);
        ++nested->passes;
    }
    g_source_unref(timer);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The simulator's vanishing port under a dialog opened during monitoring: the
// line hangs up while a loop of the dialog runs inside the link's wait. The
// dialog's loop sleeps until its own events instead of waking on the hang-up
// at every pass, where it would never again reach its own timer, and the
// wait then reports the hang-up.
TEST(ContextWait, HangUpUnderALoopRunDuringTheWaitDoesNotSpin)
{
    OwnContext own;
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    NestedLoop nested{own.context, master};
    GSource* timer = g_timeout_source_new(20);
    g_source_set_callback(timer, HangUpAndRunNestedLoop, &nested, nullptr);
    g_source_attach(timer, own.context);

    pollfd line{slave, POLLIN, 0};
    const int ready = serial::ContextPoll(&line, 10000);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(line.revents & (POLLHUP | POLLERR)) << line.revents;
    EXPECT_GT(nested.passes, 0);
    EXPECT_LT(nested.passes, 1000);
    g_source_destroy(timer);
    g_source_unref(timer);
    close(slave);
}

// Another thread with no context of its own waits in a plain poll: it never
// runs the main thread's sources, and a main thread that holds its context
// does not hold the wait up. A thread with a context of its own (an engine
// on a port of its own) has that context dispatched during the wait.
TEST(ContextWait, AThreadDispatchesOnlyAContextOfItsOwn)
{
    std::atomic<int> mainSourceRuns{0};
    GSource* idle = g_idle_source_new();
    g_source_set_callback(
        idle, [](gpointer runs) -> gboolean {
            ++*static_cast<std::atomic<int>*>(runs);
            return G_SOURCE_CONTINUE;
        },
        &mainSourceRuns, nullptr);
    g_source_attach(idle, nullptr);

    for (const bool mainHoldsContext : {false, true}) {
        SCOPED_TRACE(mainHoldsContext ? "main thread holds its context" : "main thread idle");
        if (mainHoldsContext) {
            ASSERT_TRUE(g_main_context_acquire(nullptr));
        }
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        int pollResult = -2;
        int64_t tookMs = 0;
        std::thread worker([&] {
            const int64_t start = monotonic::NowMs();
            serial::ContextSleep(50);
            pollfd quiet{pipeFds[0], POLLIN, 0};
            pollResult = serial::ContextPoll(&quiet, 50);
            tookMs = monotonic::NowMs() - start;
        });
        worker.join();
        if (mainHoldsContext)
            g_main_context_release(nullptr);
        EXPECT_EQ(pollResult, 0);
        EXPECT_GE(tookMs, 100);
        EXPECT_LT(tookMs, 30000);
        close(pipeFds[0]);
        close(pipeFds[1]);
    }
    EXPECT_EQ(mainSourceRuns.load(), 0);
    g_source_destroy(idle);
    g_source_unref(idle);

    std::atomic<int> ownSourceRuns{0};
    std::thread engine([&] {
        OwnContext own;
        GSource* timer = g_timeout_source_new(10);
        g_source_set_callback(
            timer, [](gpointer runs) -> gboolean {
                ++*static_cast<std::atomic<int>*>(runs);
                return G_SOURCE_REMOVE;
            },
            &ownSourceRuns, nullptr);
        g_source_attach(timer, own.context);
        serial::ContextSleep(100);
        g_source_destroy(timer);
        g_source_unref(timer);
    });
    engine.join();
    EXPECT_EQ(ownSourceRuns.load(), 1);
}
