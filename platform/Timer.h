// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Interval timer with the semantics the program relies on: enabling a running
// timer leaves its interval running; disabling and enabling restarts it.
#include <QString>
#include <functional>

class Clock;

class Timer {
public:
    Timer(Clock& clock, QString name, int intervalMs, std::function<void()> onTimer = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setEnabled(bool on);
    bool enabled() const { return pending_ != 0; }
    void restart() { setEnabled(false); setEnabled(true); }
    int interval() const { return interval_; }
    void setInterval(int ms) { interval_ = ms; }
    const QString& name() const { return name_; }
    void setOnTimer(std::function<void()> fn) { onTimer_ = std::move(fn); }

private:
    void arm(qint64 atMs);
    void fire(qint64 dueMs);

    Clock& clock_;
    QString name_;
    int interval_;
    std::function<void()> onTimer_;
    int pending_ = 0;
};
