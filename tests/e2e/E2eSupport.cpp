// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/E2eSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "sim/Device.h"
#include "sim/SimLog.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace e2e {

namespace {
// Support code for the end-to-end tests. waitUntil runs the Qt event loop in short slices until a
// predicate holds or a deadline passes. SimProcess uses it to start the simulator with a log path,
// take the port from its first stdout line, and keep the rest of stdout for output(). requests()
// reads the simulator's log file rather than the process, so it also works once the process has
// ended. kStartMs bounds the process start, the PORT line and each wait for an exit.
constexpr int kStartMs = 10000;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!pred()) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (left <= 0)
            return false;
        // A short slice of the event loop; the predicate is looked at again
        // as soon as it ends.
        QEventLoop loop;
        QTimer slice;
        slice.setSingleShot(true);
        QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Each slice lasts at most 5 ms and is clipped to the time left, so a wait never runs past
        // its deadline by a whole slice.
        slice.start(int(qMin<qint64>(left, 5)));
        loop.exec();
    }
    return true;
}

QStringList texts(const QList<Request>& requests)
{
    QStringList out;
    for (const Request& r : requests)
        out << r.text();
    return out;
}

QString wordWrite(int address, int value)
{
    QByteArray b("C");
    // Address and value go high byte first; the checksum covers 'C' plus these four bytes.
    b.append(char(address >> 8)).append(char(address & 0xFF));
    b.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    b.append(char(sim::checksum(b)));
    return QStringLiteral("M ") + QString::fromLatin1(b.toHex(' ').toUpper());
}

SimProcess::SimProcess(QString logPath) : logPath_(std::move(logPath))
{
}

SimProcess::~SimProcess()
{
    stop();
}

bool SimProcess::start(const QStringList& args)
{
    proc_.setProgram(QStringLiteral(QTX_SIM_PATH));
    proc_.setArguments(QStringList{QStringLiteral("--log"), logPath_} + args);
    proc_.start();
    if (!proc_.waitForStarted(kStartMs)) {
        why_ = proc_.errorString();
        return false;
    }
    QByteArray out;
    const bool printed = waitUntil(
        [&] {
            out += proc_.readAllStandardOutput();
            // The wait also ends when the process exits, so a simulator that dies at start fails
            // at once.
            return out.contains('\n') || proc_.state() == QProcess::NotRunning;
        },
        kStartMs);
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!printed || !line.startsWith("PORT /")) {
        why_ = QStringLiteral("no PORT line: %1 %2")
                   .arg(QString::fromLocal8Bit(line), QString::fromLocal8Bit(proc_.readAllStandardError()));
        return false;
    }
    // mid(5) drops "PORT " and keeps the path that begins with '/'.
    port_ = QString::fromLocal8Bit(line.mid(5));
    // Bytes after the first newline are kept, so output() also returns what came in the same read.
    output_ = out.mid(out.indexOf('\n') + 1);
    return true;
}

void SimProcess::kill()
{
    if (!running())
        return;
    proc_.kill();
    proc_.waitForFinished(kStartMs);
}

void SimProcess::signal(int sig)
{
    // This is the POSIX kill, since QProcess sends only SIGTERM or SIGKILL.
    if (running())
        ::kill(pid_t(proc_.processId()), sig);
}

QString SimProcess::output()
{
    output_ += proc_.readAllStandardOutput();
    return QString::fromLocal8Bit(output_);
}

void SimProcess::stop()
{
    if (!running())
        return;
    proc_.terminate();
    // If SIGTERM does not end it within kStartMs, SIGKILL follows.
    if (!proc_.waitForFinished(kStartMs)) {
        proc_.kill();
        proc_.waitForFinished(kStartMs);
    }
}

QList<Request> SimProcess::requests() const
{
    QList<Request> out;
    for (const sim::LoggedRequest& l : sim::ReadSimLog(logPath_))
        out << Request{l.ms, l.parity, l.hex};
    return out;
}


} // namespace e2e
