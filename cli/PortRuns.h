// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command on several ports at once: a session and a command runner per
// port, all on the one event loop, each with its own connection,
// identification checks, backup and verification. Standard output gets one
// line per controller as it ends ("PORT: exit N: what it did"); standard
// error gets each port's messages headed by the port and, on a terminal, a
// progress line per port. The run ends with the worst of the ports' codes.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cli/CliCommandLine.h"
#include "cli/CliRunner.h"
#include "cli/CliSession.h"
#include "cli/ExitCodes.h"

class Clock;

// The line of standard output for a controller whose command ended with
// `code`: its answer's last line (info's lines joined by "; "), or the
// first line of the message it failed with.
QString PortResultLine(const QString& port, CliCommand command, ExitCode code, const QString& answer,
                       const QString& failure);

class PortRuns {
public:
    using SessionMaker = std::function<std::unique_ptr<CliSession>(const QString& port)>;

    // `streams.errIsTerminal`: progress lines per port on standard error;
    // `columns` is then the terminal's width.
    PortRuns(const CliOptions& options, const QStringList& ports, Clock& clock, CliStreams streams,
             SessionMaker makeSession, std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); },
             int columns = 80);
    ~PortRuns();

    // Starts every port's command; onDone follows once, when all have ended.
    void start();
    // Ctrl+C or a termination signal: every port ends as its command ends
    // when interrupted.
    void interrupt();
    bool isDone() const { return ended_ == int(ports_.size()); }

    std::function<void(ExitCode worst)> onDone;
    // Each port as it ends, before its line is printed (the record).
    std::function<void(const CliRunner& runner, ExitCode code)> onPortDone;
    QStringList presetNames;
    QString backupFolder = BackupStore::DefaultFolder();

private:
    struct Port;
    void portEnded(Port& port, ExitCode code);
    void err(Port& port, const QString& text);

    CliCommand command_;
    std::vector<std::unique_ptr<Port>> ports_;
    CliStreams streams_;
    std::unique_ptr<class ProgressBoard> board_;
    ExitCode worst_ = ExitCode::Success;
    int ended_ = 0;
};
