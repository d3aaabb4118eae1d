// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Timer.h"

#include "platform/Clock.h"

Timer::Timer(Clock& clock, QString name, int intervalMs, std::function<void()> onTimer)
    : clock_(clock), name_(std::move(name)), interval_(intervalMs), onTimer_(std::move(onTimer))
{
}

Timer::~Timer() { setEnabled(false); }

void Timer::setEnabled(bool on)
{
    if (on && !pending_) {
        arm(clock_.nowMs() + interval_);
    } else if (!on && pending_) {
        clock_.cancel(pending_);
        pending_ = 0;
    }
}

void Timer::arm(qint64 atMs)
{
    pending_ = clock_.schedule(atMs, [this, atMs] { fire(atMs); });
}

void Timer::fire(qint64 dueMs)
{
    // The next tick is one interval after this one. A tick that comes late
    // (the event loop was busy) does not pull the next one closer: catching
    // up would poll again a few ms after a poll whose answer is still on its
    // way.
    arm(qMax(dueMs, clock_.nowMs()) + interval_);
    if (onTimer_)
        onTimer_();
}
