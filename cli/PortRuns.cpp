// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PortRuns.h"

#include "cli/PortChoice.h"
#include "cli/ProgressBar.h"
#include "cli/ProgressBoard.h"

struct PortRuns::Port {
    int index = 0;
    QString name;
    std::unique_ptr<CliSession> session;
    std::unique_ptr<CliRunner> runner; // after the session: it goes first
    QString answer;                    // what the command printed
};

QString PortResultLine(const QString& port, CliCommand command, ExitCode code, const QString& answer,
                       const QString& failure)
{
    QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString said;
    if (code == ExitCode::Success || code == ExitCode::Different) {
        for (QString& l : lines)
            l = l.simplified();
        said = command == CliCommand::Info ? lines.join(QStringLiteral("; ")) : lines.value(lines.size() - 1);
    } else {
        said = failure.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).simplified();
    }
    if (said.isEmpty())
        said = ExitCodeMeaning(code);
    return QStringLiteral("%1: exit %2: %3\n").arg(port).arg(ToInt(code)).arg(said);
}

PortRuns::PortRuns(const CliOptions& options, const QStringList& ports, Clock& clock, CliStreams streams,
                   SessionMaker makeSession, std::function<QDateTime()> now, int columns)
    : command_(options.command), streams_(std::move(streams))
{
    if (streams_.errIsTerminal)
        board_ = std::make_unique<ProgressBoard>(streams_.err, ports, columns);
    for (const QString& name : ports) {
        auto port = std::make_unique<Port>();
        Port& p = *port;
        p.index = int(ports_.size());
        p.name = name;
        p.session = makeSession(name);
        CliOptions own = options;
        own.port = name;
        own.ports = {name};
        if (own.command == CliCommand::Read)
            own.file = PortFileName(options.file, name);
        CliStreams s;
        s.out = [&p](const QString& t) { p.answer += t; };
        s.err = [this, &p](const QString& t) { err(p, t); };
        if (board_)
            s.progress = [this, &p](const QString& label, int done, int total) {
                board_->show(p.index, ProgressLine(label, done, total, ProgressBar::kWidth));
            };
        p.runner = std::make_unique<CliRunner>(own, *p.session, clock, s, now);
        CliSession* session = p.session.get();
        p.runner->tryPort = [session, name] { return session->openPort(name); };
        p.runner->onDone = [this, &p](ExitCode code) { portEnded(p, code); };
        ports_.push_back(std::move(port));
    }
}

PortRuns::~PortRuns() = default;

void PortRuns::start()
{
    for (const auto& p : ports_) {
        p->runner->presetNames = presetNames;
        p->runner->backupFolder = backupFolder;
    }
    for (const auto& p : ports_)
        p->runner->start();
}

void PortRuns::interrupt()
{
    for (const auto& p : ports_)
        p->runner->interrupt();
}

void PortRuns::err(Port& port, const QString& text)
{
    if (board_)
        board_->message(port.index, text);
    else
        streams_.err(PrefixLines(port.name + QStringLiteral(": "), text));
}

void PortRuns::portEnded(Port& port, ExitCode code)
{
    if (onPortDone)
        onPortDone(*port.runner, code);
    // One line each on standard output: what came before the answer's last
    // line (compare's and a dry run's settings) goes with the messages.
    QStringList lines = port.answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (command_ != CliCommand::Info && lines.size() > 1) {
        lines.removeLast();
        err(port, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (board_)
        board_->show(port.index, QStringLiteral("ended: exit %1").arg(ToInt(code)));
    const QString line = PortResultLine(port.name, command_, code, port.answer, port.runner->endMessage());
    if (board_)
        board_->around([&] { streams_.out(line); });
    else
        streams_.out(line);
    worst_ = Worst(worst_, code);
    if (++ended_ == int(ports_.size()) && onDone)
        onDone(worst_);
}
