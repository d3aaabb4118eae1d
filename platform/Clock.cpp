#include "platform/Clock.h"

#include <QTimer>

QtClock::QtClock() { elapsed_.start(); }

QtClock::~QtClock() { qDeleteAll(pending_); }

qint64 QtClock::nowMs() const { return elapsed_.elapsed(); }

int QtClock::schedule(qint64 atMs, std::function<void()> fn)
{
    const int id = nextId_++;
    auto* t = new QTimer;
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, t, [this, id, t, fn = std::move(fn)]() {
        pending_.remove(id);
        t->deleteLater();
        fn();
    });
    pending_.insert(id, t);
    t->start(int(qMax<qint64>(0, atMs - nowMs())));
    return id;
}

void QtClock::cancel(int id)
{
    if (QTimer* t = pending_.take(id)) {
        t->stop();
        t->deleteLater();
    }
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
