#include <gtest/gtest.h>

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
