// qtx-cli: the controller from the command line, for batch work in a
// workshop and for scripts. Needs no display.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSysInfo>
#include <cstdio>

#include "cli/CliCommandLine.h"
#include "cli/CliOutput.h"
#include "cli/CliRunner.h"
#include "cli/PortChoice.h"
#include "cli/SessionFactory.h"
#include "platform/Clock.h"
#include "platform/DiagnosticsLog.h"
#include "platform/ProgramVersion.h"
#include "platform/SerialPorts.h"
#include "platform/UnixSignals.h"
#include "platform/UserFiles.h"
#include "link/ComIni.h"

#include <csignal>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcCli, "qtx.cli")

void Write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

bool StderrIsTerminal()
{
#if defined(Q_OS_UNIX)
    return ::isatty(::fileno(stderr)) == 1;
#else
    return false; // no progress bar where we cannot tell
#endif
}

int Fail(ExitCode code, const QString& message)
{
    Write(stderr, ErrorText(message));
    return ToInt(code);
}

// The command, once the command line is read.
int Run(CliOptions options)
{
    if (options.command == CliCommand::Ports) {
        Write(stdout, PortsText(SerialPortDetails()));
        return ToInt(ExitCode::Success);
    }

    // The real port: --port, else com.ini, else the first USB adapter.
    const bool realPort = !options.simulate && NeedsController(options);
    if (realPort) {
        const PortChoice port = ChoosePort(
            options.port,
            [] {
                return UserFiles::ForProgramIn(QCoreApplication::applicationDirPath() + QLatin1Char('/'))
                    .read(kComIniName, kComIniBytes);
            },
            SerialPortDetails);
        if (port.name.isEmpty())
            return Fail(ExitCode::Port, QStringLiteral("no port chosen: give --port NAME (%1 ports lists them), "
                                                       "or save one in qtx-tool")
                                            .arg(kCliName));
        if (!port.note.isEmpty())
            Write(stderr, ErrorText(port.note));
        options.port = port.name;
    }

    QtClock clock;
    const std::unique_ptr<CliSession> session = CreateCliSession(clock, options.port, options.simulate);

    CliStreams streams;
    streams.out = [](const QString& t) { Write(stdout, t); };
    streams.err = [](const QString& t) { Write(stderr, t); };
    streams.errIsTerminal = StderrIsTerminal();
    CliRunner runner(options, *session, clock, streams);
    // The port is opened first, so that a port that cannot be opened fails
    // at once with the system's reason.
    if (realPort)
        runner.tryPort = [&session] { return session->openPort(); };
    int exitCode = 0;
    runner.onDone = [&exitCode](ExitCode code) {
        exitCode = ToInt(code);
        QCoreApplication::exit(exitCode);
    };

    // Ctrl+C and SIGTERM reach the runner through the event loop, so that it
    // ends the command in order (a watch as it should end). So does SIGPIPE,
    // which would otherwise end the program at once, mid-write or with the
    // last lines of a recording unwritten.
    UnixSignals unixSignals({SIGINT, SIGTERM, SIGPIPE});
    QObject::connect(&unixSignals, &UnixSignals::received, QCoreApplication::instance(), [&runner](int signal) {
        if (signal == SIGPIPE)
            runner.outputClosed();
        else
            runner.interrupt();
    });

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
    const CliCommandLine cmd = ParseCliCommandLine(QCoreApplication::arguments());
    if (!cmd.answer.isEmpty()) {
        Write(stdout, cmd.answer);
        return ToInt(ExitCode::Success);
    }
    if (!cmd.usageError.isEmpty()) {
        Write(stderr, cmd.usageError + QLatin1Char('\n'));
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
    const int code = Run(cmd.options);
    qCInfo(lcCli) << "ended with exit code" << code;
    return code;
}

