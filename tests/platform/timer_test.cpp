// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringList>
#include <map>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Timer.h"

namespace {
struct Ticks {
    VirtualClock clock;
    QList<qint64> at;
    Timer timer{clock, QStringLiteral("t"), 100, [this] { at << clock.nowMs(); }};
};
} // namespace

TEST(Timer, TicksEveryIntervalWhileEnabled)
{
    Ticks t;
    t.timer.setEnabled(true);
    t.clock.advance(350);
    EXPECT_EQ(t.at, (QList<qint64>{100, 200, 300}));
    t.timer.setEnabled(false);
    t.clock.advance(500);
    EXPECT_EQ(t.at.size(), 3);
    EXPECT_FALSE(t.timer.enabled());
}

TEST(Timer, EnablingARunningTimerKeepsItsInterval)
{
    Ticks t;
    t.timer.setEnabled(true);
    t.clock.advance(60);
    t.timer.setEnabled(true);
    t.clock.advance(50);
    EXPECT_EQ(t.at, (QList<qint64>{100}));
}

TEST(Timer, DisablingAndEnablingRestartsTheInterval)
{
    Ticks t;
    t.timer.setEnabled(true);
    t.clock.advance(60);
    t.timer.restart();
    t.clock.advance(99);
    EXPECT_TRUE(t.at.isEmpty());
    t.clock.advance(1);
    EXPECT_EQ(t.at, (QList<qint64>{160}));
}

TEST(Timer, AHandlerThatDisablesItselfRunsOnce)
{
    VirtualClock clock;
    int ticks = 0;
    Timer* self = nullptr;
    Timer timer(clock, QStringLiteral("oneshot"), 80, [&] {
        self->setEnabled(false);
        ++ticks;
    });
    self = &timer;
    timer.setEnabled(true);
    clock.advance(1000);
    EXPECT_EQ(ticks, 1);
}

TEST(VirtualClock, RunsEventsInTimeOrderThenSchedulingOrder)
{
    VirtualClock clock;
    QStringList order;
    clock.schedule(20, [&] { order << "b"; });
    clock.schedule(10, [&] { order << "a"; });
    clock.schedule(20, [&] { order << "c"; });
    const int cancelled = clock.schedule(15, [&] { order << "x"; });
    clock.cancel(cancelled);
    clock.advance(20);
    EXPECT_EQ(order, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(clock.nowMs(), 20);
}

namespace {
// A clock whose events run only when the test says, at whatever time it
// says: an event loop that was busy delivers a tick late.
class BusyLoopClock : public Clock {
public:
    qint64 nowMs() const override { return now; }
    int schedule(qint64 atMs, std::function<void()> fn) override
    {
        events[next] = {atMs, std::move(fn)};
        return next++;
    }
    void cancel(int id) override { events.erase(id); }
    // Runs the one pending event at `atMs`; returns the time it was due.
    qint64 runLateAt(qint64 atMs)
    {
        auto node = events.extract(events.begin());
        now = atMs;
        node.mapped().second();
        return node.mapped().first;
    }
    qint64 pendingAt() const { return events.begin()->second.first; }

    qint64 now = 0;
    std::map<int, std::pair<qint64, std::function<void()>>> events;
    int next = 1;
};
} // namespace

TEST(Timer, ALateTickDoesNotPullTheNextOneCloser)
{
    // Ticks due at 100; the loop delivers it `late` ms after that. The next
    // tick is a whole interval after the delivered one: a tick that caught up
    // would repeat a poll a few ms after it went out.
    for (int late : {0, 18, 82, 99, 100, 250}) {
        BusyLoopClock clock;
        int ticks = 0;
        Timer timer(clock, QStringLiteral("t"), 100, [&] { ++ticks; });
        timer.setEnabled(true);
        ASSERT_EQ(clock.pendingAt(), 100);
        EXPECT_EQ(clock.runLateAt(100 + late), 100);
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(clock.pendingAt(), 200 + late) << "late by " << late;
    }
}

TEST(QtClock, RunsEventsInTimeOrderOnTheEventLoopButNotCancelledOnes)
{
    QtClock clock;
    QStringList order;
    const qint64 now = clock.nowMs();
    clock.schedule(now + 3, [&] { order << "c"; });
    const int dropped = clock.schedule(now + 2, [&] { order << "dropped"; });
    clock.schedule(now + 1, [&] {
        order << "b";
        // Scheduled from an event, for a time already past.
        clock.schedule(now, [&] { order << "b again"; });
    });
    clock.schedule(now, [&] { order << "a"; });
    clock.cancel(dropped);
    EXPECT_TRUE(order.isEmpty()) << "nothing runs outside the event loop";

    // All four due when the loop first wakes (as on a loaded machine): they
    // run in time order, and the one an event scheduled waits for the loop
    // to go round once, after those that were due already.
    while (clock.nowMs() <= now + 3)
        ;
    QElapsedTimer waited;
    waited.start();
    while (order.size() < 4 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(order, (QStringList{"a", "b", "c", "b again"}));
}

TEST(QtClock, DataThatCameInWhileTheLoopWasHeldUpIsReadBeforeATimeOutDueMeanwhile)
{
    // As the serial port's receive event, on a pipe made after the clock.
    QtClock clock;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    QStringList order;
    QSocketNotifier received(fds[0], QSocketNotifier::Read);
    QObject::connect(&received, &QSocketNotifier::activated, &received, [&] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(fds[0], &c, 1);
        order << "received";
    });
    clock.schedule(clock.nowMs() + 1, [&] { order << "time-out"; });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    // The loop held up past the time-out, the data waiting.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 5) {
    }
    QElapsedTimer waited;
    waited.start();
    while (order.size() < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "received time-out");
    ::close(fds[0]);
    ::close(fds[1]);
}
