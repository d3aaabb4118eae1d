// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

// Wakes the event loop at a deadline given in nanoseconds from now: a
// timerfd where there is one, else a precise Qt timer (whole milliseconds).
// The events then run from a Qt timer all the same, so that, as before, data
// that came in on the serial port while the loop was held up is read before
// a time-out due meanwhile runs.
class QtClock::Waker {
public:
    explicit Waker(std::function<void()> onWake)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onWake));
#ifdef Q_OS_LINUX
        fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
                quint64 expirations = 0;
                [[maybe_unused]] const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
                timer_.start(0);
            });
        }
#endif
    }
    ~Waker()
    {
        notifier_.reset();
#ifdef Q_OS_LINUX
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    void wakeIn(qint64 ns)
    {
#ifdef Q_OS_LINUX
        if (fd_ >= 0) {
            // A zero time would disarm the timer.
            ns = qMax<qint64>(ns, 1);
            itimerspec wakeUp{};
            wakeUp.it_value.tv_sec = time_t(ns / 1000000000);
            wakeUp.it_value.tv_nsec = long(ns % 1000000000);
            ::timerfd_settime(fd_, 0, &wakeUp, nullptr);
            return;
        }
#endif
        timer_.start(int(qMax<qint64>(0, (ns + 999999) / 1000000)));
    }
    void stop()
    {
#ifdef Q_OS_LINUX
        if (fd_ >= 0) {
            const itimerspec off{};
            ::timerfd_settime(fd_, 0, &off, nullptr);
        }
#endif
        timer_.stop();
    }

private:
    QTimer timer_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

QtClock::QtClock() : waker_(std::make_unique<Waker>([this] { wake(); })) { startNs_ = nowNs(); }

QtClock::~QtClock() = default;

qint64 QtClock::nowNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()
           - startNs_;
}

double QtClock::preciseNowMs() const { return double(nowNs()) / 1e6; }

int QtClock::schedule(qint64 atMs, std::function<void()> fn)
{
    // Whole milliseconds counted from this moment, as a Qt timer counts them.
    const qint64 now = nowNs();
    const qint64 at = now + qMax<qint64>(0, atMs - now / 1000000) * 1000000;
    const int id = nextId_++;
    events_.emplace(Key{at, id}, std::move(fn));
    when_.insert(id, at);
    if (events_.begin()->first.id == id)
        arm();
    return id;
}

void QtClock::cancel(int id)
{
    auto it = when_.find(id);
    if (it == when_.end())
        return;
    const bool first = events_.begin()->first.id == id;
    events_.erase(Key{it.value(), id});
    when_.erase(it);
    if (first)
        arm();
}

void QtClock::arm()
{
    if (events_.empty())
        waker_->stop();
    else
        waker_->wakeIn(events_.begin()->first.atNs - nowNs());
}

void QtClock::wake()
{
    // Only what was due and scheduled when the loop woke: an event scheduled
    // for now by one of them waits for the loop to go round once, as after a
    // Qt timer, so that serial data and window events come in between.
    const qint64 now = nowNs();
    const int lastId = nextId_ - 1;
    for (auto it = events_.begin(); it != events_.end() && it->first.atNs <= now;) {
        if (it->first.id > lastId) {
            ++it;
            continue;
        }
        auto node = events_.extract(it);
        when_.remove(node.key().id);
        // Armed for the next event before this one runs: should it open a
        // modal box, the timers keep running under it.
        arm();
        node.mapped()();
        it = events_.begin();
    }
    arm();
}

int VirtualClock::schedule(qint64 atMs, std::function<void()> fn)
{
    const int id = nextId_++;
    const qint64 at = qMax(atMs, now_);
    events_.emplace(Key{at, id}, std::move(fn));
    when_.insert(id, at);
    return id;
}

void VirtualClock::cancel(int id)
{
    auto it = when_.find(id);
    if (it == when_.end())
        return;
    events_.erase(Key{it.value(), id});
    when_.erase(it);
}

bool VirtualClock::runNext(qint64 untilMs)
{
    if (events_.empty() || events_.begin()->first.at > untilMs)
        return false;
    auto node = events_.extract(events_.begin());
    when_.remove(node.key().id);
    now_ = node.key().at;
    node.mapped()();
    return true;
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 until = now_ + ms;
    while (runNext(until)) {
    }
    now_ = until;
}

bool VirtualClock::runUntil(const std::function<bool()>& pred, qint64 limitMs)
{
    const qint64 until = now_ + limitMs;
    if (pred())
        return true;
    while (runNext(until)) {
        if (pred())
            return true;
    }
    now_ = until;
    return pred();
}
