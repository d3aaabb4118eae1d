// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli: the controller from the command line, for batch work in a
// workshop and for scripts. Needs no display.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSysInfo>
#include <cstdio>

#include "cli/CliCommandLine.h"
#include "cli/CliOutput.h"
#include "cli/CliRunner.h"
#include "cli/DbcCommands.h"
#include "cli/PortChoice.h"
#include "cli/PortRuns.h"
#include "cli/Report.h"
#include "cli/SessionFactory.h"
#include "cli/UdevRuleCommand.h"
#include "platform/Clock.h"
#include "platform/DiagnosticsLog.h"
#include "platform/Files.h"
#include "platform/ProgramVersion.h"
#include "platform/SerialPorts.h"
#include "platform/ShippedFiles.h"
#include "platform/StandardOutput.h"
#include "platform/UnixSignals.h"
#include "platform/UserFiles.h"
#include "link/ComIni.h"
#include "settings/PresetFile.h"

#include <csignal>
#if defined(Q_OS_UNIX)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcCli, "qtx.cli")

void WriteError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool StderrIsTerminal()
{
#if defined(Q_OS_UNIX)
    return ::isatty(::fileno(stderr)) == 1;
#else
    return false; // no progress bar where we cannot tell
#endif
}

// The terminal's width behind standard error, or 80.
int StderrColumns()
{
#if defined(Q_OS_UNIX)
    struct winsize size {};
    if (::ioctl(::fileno(stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

// A list of ports is a few lines; this is far beyond any.
constexpr qint64 kPortsFileLimit = 1 << 20;

int Fail(ExitCode code, const QString& message)
{
    WriteError(ErrorText(message));
    return ToInt(code);
}

// An answer printed whole, or the file code: a script must never take lost
// output for success.
int Answer(StandardOutput& out, const QString& text)
{
    if (!out.write(text))
        return Fail(ExitCode::File, QStringLiteral("write error on standard output: ") + out.error());
    return ToInt(ExitCode::Success);
}

// The preset list's items as the window has them, so that compare and the
// read-back name a preset; none when the file cannot be read.
QStringList ShippedPresetNames()
{
    const ShippedFiles shipped =
        ShippedFiles::ForExecutableIn(QCoreApplication::applicationDirPath(), QStringLiteral(QTX_SHARE_FROM_BIN));
    const std::optional<QByteArray> bytes = ReadRegularFile(shipped.path(kPresetFileName), kPresetFileLimit);
    return bytes ? PresetNames(ParsePresetFile(*bytes)) : QStringList();
}

// The real port: --port, else com.ini, else the first USB adapter.
PortChoice ChoosePortFor(const CliOptions& options)
{
    return ChoosePort(
        options.port,
        [] {
            return UserFiles::ForProgramIn(QCoreApplication::applicationDirPath() + QLatin1Char('/'))
                .read(kComIniName, kComIniBytes);
        },
        SerialPortDetails);
}

// The row of a controller appended to the report, if one is kept; a row
// that cannot be written makes the code the file code.
ExitCode Record(ReportFile& report, const QString& path, const ReportRow& row)
{
    if (!report.isOpen())
        return row.code;
    QString error;
    if (report.append(row, &error))
        return row.code;
    WriteError(ErrorText(QStringLiteral("Error on saving data\n%1: %2").arg(path, error)));
    return Worst(row.code, ExitCode::File);
}

// Ctrl+C and SIGTERM reach the run through the event loop, so that it ends
// the command in order (a watch as it should end). So does SIGPIPE, which
// would otherwise end the program at once, mid-write or with the last lines
// of a recording unwritten.
template <typename Run>
std::unique_ptr<UnixSignals> ForwardSignals(Run& run)
{
    auto unixSignals = std::make_unique<UnixSignals>(std::initializer_list<int>{SIGINT, SIGTERM, SIGPIPE});
    QObject::connect(unixSignals.get(), &UnixSignals::received, QCoreApplication::instance(), [&run](int signal) {
        if (signal != SIGPIPE)
            run.interrupt();
        else if constexpr (std::is_same_v<Run, CliRunner>)
            run.outputClosed();
    });
    return unixSignals;
}

// The command on several ports at once.
int RunOnPorts(const CliOptions& options, const QStringList& ports, StandardOutput& out, ReportFile& report)
{
    QtClock clock;
    CliStreams streams;
    streams.out = [&out](const QString& t) { out.write(t); };
    streams.err = WriteError;
    streams.errIsTerminal = StderrIsTerminal();
    PortRuns runs(
        options, ports, clock, streams,
        [&clock](const QString& port) { return CreateCliSession(clock, port, false); },
        [] { return QDateTime::currentDateTime(); }, StderrColumns());
    if (options.command == CliCommand::Compare || options.command == CliCommand::Write)
        runs.presetNames = ShippedPresetNames();
    ExitCode worst = ExitCode::Success;
    runs.onPortDone = [&](const CliRunner& runner, ExitCode code) {
        worst = Worst(worst, Record(report, options.report, runner.reportRow(code)));
    };
    runs.onDone = [&worst](ExitCode code) {
        worst = Worst(worst, code);
        QCoreApplication::exit(ToInt(worst));
    };
    const auto unixSignals = ForwardSignals(runs);
    runs.start();
    if (!runs.isDone())
        QCoreApplication::exec();
    if (!out.error().isEmpty()) {
        WriteError(ErrorText(QStringLiteral("write error on standard output: ") + out.error()));
        worst = Worst(worst, ExitCode::File);
    }
    return ToInt(worst);
}

// The command, once the command line is read.
int Run(const CliOptions& given, StandardOutput& out)
{
    CliOptions options = given;
    if (options.command == CliCommand::Ports)
        return Answer(out, PortsText(SerialPortDetails()));
    if (options.command == CliCommand::UdevRule) {
        const UdevRuleAnswer rule = UdevRuleCommand(ChoosePortFor(options), QStringLiteral("/sys"));
        WriteError(rule.err);
        return rule.code == ExitCode::Success ? Answer(out, rule.out) : ToInt(rule.code);
    }
    if (options.command == CliCommand::DbcImport || options.command == CliCommand::DbcExport) {
        const DbcAnswer dbc =
            options.command == CliCommand::DbcImport ? DbcImportCommand(options) : DbcExportCommand(options);
        WriteError(dbc.err);
        return dbc.code == ExitCode::Success ? Answer(out, dbc.out) : ToInt(dbc.code);
    }

    // Every port: --port's, then those of --ports-from.
    QStringList ports = options.ports;
    if (!options.portsFrom.isEmpty()) {
        QString why;
        const std::optional<QByteArray> bytes = ReadRegularFile(options.portsFrom, kPortsFileLimit, &why);
        if (!bytes)
            return Fail(ExitCode::File, QStringLiteral("Error on reading file\n%1: %2").arg(options.portsFrom, why));
        ports += ParsePortsFile(*bytes);
        if (ports.isEmpty())
            return Fail(ExitCode::Usage, QStringLiteral("%1 names no port").arg(options.portsFrom));
    }
    if (const QString problem =
            PortsProblem(ports, options.command == CliCommand::Read ? options.file : QString());
        !problem.isEmpty())
        return Fail(ExitCode::Usage, problem);
    options.port = ports.value(0);

    // The record is opened before any controller is: one that cannot be
    // kept stops the command before anything is written.
    ReportFile report;
    if (!options.report.isEmpty() && NeedsController(options)) {
        QString why;
        if (!report.open(options.report, options.reportFormat, &why))
            return Fail(ExitCode::File, QStringLiteral("Error on saving data\n%1: %2").arg(options.report, why));
    }
    if (ports.size() > 1 && NeedsController(options))
        return RunOnPorts(options, ports, out, report);

    QtClock clock;
    const std::unique_ptr<CliSession> session = CreateCliSession(clock, options.port, options.simulate);

    CliRunner* running = nullptr;
    CliStreams streams;
    streams.out = [&out, &running](const QString& t) {
        if (!out.write(t) && running)
            running->outputFailed(out.error());
    };
    streams.err = WriteError;
    streams.errIsTerminal = StderrIsTerminal();
    CliRunner runner(options, *session, clock, streams);
    running = &runner;
    if (options.command == CliCommand::Compare || options.command == CliCommand::Write)
        runner.presetNames = ShippedPresetNames();
    // The real port, chosen once the map files are read, and opened first,
    // so that a port that cannot be opened fails at once with the system's
    // reason.
    if (!options.simulate && NeedsController(options)) {
        runner.tryPort = [&session, &options]() -> QString {
            const PortChoice port = ChoosePortFor(options);
            if (port.name.isEmpty())
                return QStringLiteral("no port chosen: give --port NAME (%1 ports lists them), or save one in qtx-tool")
                    .arg(kCliName);
            if (!port.note.isEmpty())
                WriteError(ErrorText(port.note));
            return session->openPort(port.name);
        };
    }
    int exitCode = 0;
    runner.onDone = [&](ExitCode code) {
        exitCode = ToInt(Record(report, options.report, runner.reportRow(code)));
        QCoreApplication::exit(exitCode);
    };
    const auto unixSignals = ForwardSignals(runner);

    runner.start();
    // A command may end before the event loop runs (a file it cannot read).
    if (!runner.isDone())
        QCoreApplication::exec();
    return exitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kCliName);
    StandardOutput out;
    const CliCommandLine cmd = ParseCliCommandLine(QCoreApplication::arguments());
    if (!cmd.answer.isEmpty())
        return Answer(out, cmd.answer);
    if (!cmd.usageError.isEmpty()) {
        WriteError(cmd.usageError + QLatin1Char('\n'));
        return ToInt(ExitCode::Usage);
    }
    // A log for support beside the window's (qtx-cli.log). Standard error
    // carries the program's own words; the session's log lines come out
    // there too only when QT_LOGGING_RULES asks for them.
    const DiagnosticsLog log(kCliName, false, DiagnosticsLogFolder(),
                             qEnvironmentVariableIsSet("QT_LOGGING_RULES") ? DiagnosticsLog::Echo::ProgramMessages
                                                                          : DiagnosticsLog::Echo::QtMessagesOnly);
    qCInfo(lcCli).noquote() << kCliName << kVersionLabel << "started on" << QSysInfo::prettyProductName()
                            << "with Qt" << qVersion()
                            << "arguments:" << QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    const int code = Run(cmd.options, out);
    qCInfo(lcCli) << "ended with exit code" << code;
    return code;
}

