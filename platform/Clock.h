// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time source for every timer and for the simulated device: the Qt event loop
// in the program, a hand-driven virtual clock in tests.
#include <QtGlobal>
#include <QHash>
#include <functional>
#include <map>
#include <memory>

class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    // The same time with its fraction of a millisecond, where the clock
    // has one (for logs that measure timing).
    virtual double preciseNowMs() const { return double(nowMs()); }
    // Runs `fn` once at `atMs` (or as soon as possible when that has passed).
    virtual int schedule(qint64 atMs, std::function<void()> fn) = 0;
    virtual void cancel(int id) = 0;
};

// Real time on the Qt event loop. An event due in n whole milliseconds runs
// n ms after it was scheduled, to a fraction of a millisecond: Qt's own
// timers wake the loop on whole milliseconds, rounded up, which made every
// poll cycle late by half a millisecond on average and spread it by one.
class QtClock : public Clock {
public:
    QtClock();
    ~QtClock() override;
    qint64 nowMs() const override { return nowNs() / 1000000; }
    double preciseNowMs() const override;
    int schedule(qint64 atMs, std::function<void()> fn) override;
    void cancel(int id) override;

private:
    qint64 nowNs() const;
    void wake();
    void arm();

    class Waker;
    std::unique_ptr<Waker> waker_;
    qint64 startNs_ = 0;
    struct Key {
        qint64 atNs;
        int id;
        bool operator<(const Key& o) const { return atNs != o.atNs ? atNs < o.atNs : id < o.id; }
    };
    std::map<Key, std::function<void()>> events_;
    QHash<int, qint64> when_;
    int nextId_ = 1;
};

// Virtual time for tests: nothing happens until advance() is called, then
// every due event runs in time order (ties in scheduling order).
class VirtualClock : public Clock {
public:
    qint64 nowMs() const override { return now_; }
    int schedule(qint64 atMs, std::function<void()> fn) override;
    void cancel(int id) override;
    // Moves time forward by `ms`, running every event due on the way.
    void advance(qint64 ms);
    // Runs events until none is due up to `limitMs` from now or `pred` holds;
    // returns whether `pred` came true.
    bool runUntil(const std::function<bool()>& pred, qint64 limitMs);
    bool idle() const { return events_.empty(); }

private:
    bool runNext(qint64 untilMs);
    struct Key {
        qint64 at;
        int id;
        bool operator<(const Key& o) const { return at != o.at ? at < o.at : id < o.id; }
    };
    std::map<Key, std::function<void()>> events_;
    QHash<int, qint64> when_;
    qint64 now_ = 0;
    int nextId_ = 1;
};
