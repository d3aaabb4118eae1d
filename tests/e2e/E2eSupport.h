// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the end-to-end tests share: bounded waits on the real event loop, a
// qtx-sim process on a pseudo-terminal with the wire as it logs it, and a
// scratch program folder whose com.ini names a symlink to the current pty.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "sim/ScratchProgramFolder.h"

namespace e2e {

// Runs the event loop until `pred` holds or `timeoutMs` has passed; returns
// whether it came true. Never waits longer than needed.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs);

// One request as the simulator received it.
struct Request {
    qint64 ms = 0;     // simulator's clock
    char parity = 'S'; // 'S' Space (dongle), 'M' Mark (controller)
    QString hex;       // "5A 00 00 00 10 6A"
    QString text() const { return QString(QLatin1Char(parity)) + QLatin1Char(' ') + hex; }
};

// Texts of requests, e.g. "M 44".
QStringList texts(const QList<Request>& requests);

// A word write as it must appear on the wire: 'C', address, value, checksum.
QString wordWrite(int address, int value);

class SimProcess {
public:
    explicit SimProcess(QString logPath);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts qtx-sim with `args` besides its log and waits for its port.
    bool start(const QStringList& args);
    bool running() const { return proc_.state() != QProcess::NotRunning; }
    const QString& port() const { return port_; }
    const QString& why() const { return why_; }
    // SIGKILL: the line vanishes at once, as an unplugged adapter does.
    void kill();
    // Sends a signal (SIGUSR1 starts qtx-sim's line noise).
    void signal(int sig);
    // What it printed after its PORT line, so far.
    QString output();
    void stop();
    // Every complete request the simulator has seen so far, in order.
    QList<Request> requests() const;

private:
    QProcess proc_;
    QString logPath_;
    QString port_;
    QString why_;
    QByteArray output_;
};

// A program folder in a short path: com.ini keeps at most 20 characters of
// the port name, and the port is a symlink in this folder that can be
// repointed to another pty, so a restarted simulator keeps the same name.
class ProgramFolder : public sim::ScratchProgramFolder {
public:
    ProgramFolder() : ScratchProgramFolder(QStringLiteral("/tmp/qeXXXXXX")) {}
};

} // namespace e2e
