#pragma once
// Time source for every timer and for the simulated device: the Qt event loop
// in the program, a hand-driven virtual clock in tests.
#include <QtGlobal>
#include <QElapsedTimer>
#include <QHash>
#include <functional>
#include <map>

class QTimer;

class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs `fn` once at `atMs` (or as soon as possible when that has passed).
    virtual int schedule(qint64 atMs, std::function<void()> fn) = 0;
    virtual void cancel(int id) = 0;
};

// Real time on the Qt event loop.
class QtClock : public Clock {
public:
    QtClock();
    ~QtClock() override;
    qint64 nowMs() const override;
    int schedule(qint64 atMs, std::function<void()> fn) override;
    void cancel(int id) override;

private:
    QElapsedTimer elapsed_;
    QHash<int, QTimer*> pending_;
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
