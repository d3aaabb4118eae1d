// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring tools of the benchmarks: one monotonic clock shared with every
// process on the machine, a qtx-sim whose log is mapped onto that clock, a
// watch on the files a process opens, and what /proc says of a process.
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "app/TForm1.h"
#include "sim/ScratchProgramFolder.h"

class QSocketNotifier;

namespace bench {

// CLOCK_MONOTONIC in milliseconds, the same for every process.
double nowMs();

// Runs the event loop until `pred` holds or `timeoutMs` has passed.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs);

struct Request {
    double simMs = 0; // as the simulator logged it
    double ms = 0;    // the same moment on nowMs()'s clock
    QString text;     // "M 44": parity and bytes
};

// qtx-sim on a pseudo-terminal. Its log counts milliseconds from its own
// start; sync() finds that start on our clock by writing a few bytes to the
// pty ourselves and seeing when the simulator logs them.
class Sim {
public:
    explicit Sim(QString logPath) : logPath_(std::move(logPath)) {}
    ~Sim() { stop(); }
    bool start(const QStringList& args);
    bool sync();
    // Median time from writing the dongle identification request to having
    // its whole answer, measured on the pty before anyone else opens it.
    double roundTripMs(int samples);
    void stop();
    const QString& port() const { return port_; }
    const QString& why() const { return why_; }
    // Requests after the sync probes.
    QList<Request> requests() const;

private:
    QList<Request> all() const;
    QProcess proc_;
    QString logPath_;
    QString port_;
    QString why_;
    double offsetMs_ = 0; // nowMs() at simulator time 0
    int probes_ = 0;
};

// First time each file in a folder was opened after arm(), on nowMs()'s
// clock (inotify).
class OpenWatch : public QObject {
public:
    explicit OpenWatch(const QString& folder);
    ~OpenWatch() override;
    void arm() { opened_.clear(); }
    // -1 while not opened since arm().
    double openedAt(const QString& name) const { return opened_.value(name, -1); }

private:
    void drain();
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QHash<QString, double> opened_;
};

// CPU time of a process so far, in seconds: user and system as
// /proc/<pid>/stat counts them (in clock ticks, 10 ms), and the time on a
// CPU to the nanosecond from the scheduler (/proc/<pid>/task/*/schedstat);
// -1 when unknown. Also its peak resident memory (VmHWM) in KiB.
struct CpuTime {
    double user = -1;
    double system = -1;
    double onCpu = -1;
    double total() const { return onCpu >= 0 ? onCpu : user + system; }
};
CpuTime cpuTime(qint64 pid);
qint64 peakRssKiB(qint64 pid);
// The system's load averages, as /proc/loadavg gives them.
QString loadAverage();

// The main window in this process on the real serial backend: its program
// folder, no splash window, modal windows answered at once.
FormPlatform InProcessPlatform(Clock& clock, ComPort& port, MessageBoxes& boxes, const QString& programDirectory);

double median(std::vector<double> v);
// Nearest-rank percentile, p in 0..100.
double percentile(std::vector<double> v, double p);

// A program folder in a short path (com.ini keeps 20 characters of the port
// name) holding a link to the current pty.
class ProgramFolder : public sim::ScratchProgramFolder {
public:
    ProgramFolder() : ScratchProgramFolder(QStringLiteral("/tmp/qbXXXXXX")) {}
};

} // namespace bench
