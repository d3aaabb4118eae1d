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
    // The next tick is due one interval after this one was due, so a slow
    // handler does not make the period drift. A late tick is not repeated.
    qint64 next = dueMs + interval_;
    if (next <= clock_.nowMs())
        next = clock_.nowMs() + interval_;
    arm(next);
    if (onTimer_)
        onTimer_();
}
