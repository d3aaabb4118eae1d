// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every soak run shares: its random numbers from the seed, the line
// faults it draws on, the log it keeps for a replayed seed, and the settings
// words it holds against the controller's.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "settings/SettingsImage.h"
#include "sim/Device.h"

class Clock;
class VirtualClock;

class Random {
public:
    explicit Random(quint32 seed);
    int between(int lo, int hi); // inclusive
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    quint64 state_;
};

// The line faults a soak injects (the identity faults are not line faults:
// they are what the session's own tests cover).
QList<sim::Fault> SoakFaults();
// "drop,delay,late-stray" or "all"; false for an unknown name.
bool ParseSoakFaults(const QString& text, QList<sim::Fault>* faults);

// The wire and the session's diagnostics, one line each, timed by `clock`.
// While one is alive the program's diagnostics go into it.
class SoakLog {
public:
    SoakLog();
    ~SoakLog();
    SoakLog(const SoakLog&) = delete;
    SoakLog& operator=(const SoakLog&) = delete;

    // The clock whose time each line carries from now on.
    void setClock(const Clock* clock) { clock_ = clock; }
    void note(const QString& what);
    void line(const QString& text);
    const QString& text() const { return text_; }

private:
    static void diagnostic(QtMsgType, const QMessageLogContext& context, const QString& message);
    qint64 now() const;

    const Clock* clock_ = nullptr;
    QString text_;
    QtMessageHandler previousHandler_ = nullptr;
};

// A request as the log shows it: a password never appears.
QString ShownRequest(const QByteArray& bytes);

// Every word of the image, and the 22 a download writes.
const QList<int>& AllAddresses();
const QList<int>& DownloadAddresses();
// The controller's words.
SettingsWords HeldWords(const sim::Device& device);
// Settings a controller may hold: every one at a random value in its range.
SettingsWords RandomSettingsWords(Random& rng);
// Where `reported` differs from `held` at `addresses`, as 16-bit words
// ("word 3 is 513, the controller holds 514"); empty when nowhere.
QString WordDifferences(const SettingsWords& reported, const SettingsWords& held, const QList<int>& addresses);

// Faults at random moments, drawn from the chosen kinds, until calm().
class FaultInjector {
public:
    FaultInjector(VirtualClock& clock, sim::Device& device, Random& rng, QList<sim::Fault> faults, SoakLog& log);
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    void start();
    // No more faults: those pending end and a vanished device is back.
    void calm();
    // The device vanished at some time since start().
    bool vanishedOnce() const { return vanishedOnce_; }

private:
    void scheduleNext();
    void inject();
    void later(int ms, std::function<void()> fn);

    VirtualClock& clock_;
    sim::Device& device_;
    Random& rng_;
    QList<sim::Fault> faults_;
    SoakLog& log_;
    QList<int> events_;
    bool calm_ = true;
    bool reappearing_ = false;
    bool vanishedOnce_ = false;
};
