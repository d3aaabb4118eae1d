// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommandLine.h"

#include <QCommandLineParser>

#include "cli/ExitCodes.h"
#include "platform/DiagnosticsLog.h"
#include "platform/HelpText.h"
#include "platform/ProgramVersion.h"
#include "platform/UdevRule.h"
#include "platform/UserFiles.h"
#include "settings/BackupStore.h"

namespace {

// One row of the command table. It holds the enum value, the name as typed, the argument synopsis
// shown in help and errors, and whether the command talks to the controller, which decides --port,
// --simulate and --report below. It also holds the help description and how many leading
// positionals the parser takes for it, with `needs` naming those positionals in the "X needs Y"
// usage error.
struct CommandEntry {
    CliCommand command;
    QString name;
    QString argument;   // "FILE.Qtx", or empty for none
    bool controller;    // talks to the controller
    QString description;
    // Parsing takes exactly this many positionals after the command name. Any positional left over
    // is an error, except compare's optional second file. Commands with nothing to read keep the
    // default 0, so `given` stays empty for them.
    int arguments = 0;  // how many the command needs
    QString needs = {}; // what they are, for the message when they are missing
};

// The table is built once, on the first call, as a function-local static. Its row order is the
// order of the help's Commands section. FindCommand and EntryOf scan it from the front, and a new
// command is one more row here plus its CliCommand enumerator.
const QList<CommandEntry>& Commands()
{
    // compare declares one required argument although its synopsis shows two. The optional second
    // file is taken by the parser on its own, after the required one.
    static const QList<CommandEntry> commands = {
        {CliCommand::Ports, QStringLiteral("ports"), QString(), false,
         QStringLiteral("list the serial ports, USB adapters first")},
        {CliCommand::Info, QStringLiteral("info"), QString(), true,
         QStringLiteral("show identifications, serial number and access level")},
        {CliCommand::Read, QStringLiteral("read"), QStringLiteral("FILE.Qtx"), true,
         QStringLiteral("read the settings (Upload) and save them as a map file"), 1, QStringLiteral("the map file")},
        {CliCommand::Write, QStringLiteral("write"), QStringLiteral("FILE.Qtx"), true,
         QStringLiteral("write a map file's settings into the controller (Download)"), 1,
         QStringLiteral("the map file")},
        {CliCommand::Watch, QStringLiteral("watch"), QString(), true,
         QStringLiteral("show the live values, one line per answer, with the time")},
        {CliCommand::Lock, QStringLiteral("lock"), QString(), true,
         QStringLiteral("lock the program in the controller")},
        {CliCommand::Compare, QStringLiteral("compare"), QStringLiteral("FILE.Qtx [FILE2.Qtx]"), true,
         QStringLiteral("list the settings in which a map file differs from another, or from the controller "
                        "(exit 0: equal, 1: different)"),
         1, QStringLiteral("the map file")},
        {CliCommand::UdevRule, QStringLiteral("udev-rule"), QString(), false,
         QStringLiteral("print a udev rule that lets the user at the desktop use the dongle behind the port, "
                        "without joining dialout")},
        {CliCommand::DbcImport, QStringLiteral("dbc-import"),
         QStringLiteral("FILE.dbc MESSAGE.SIGNAL FILE.Qtx --as rpm|inj|relay"), false,
         QStringLiteral("fill the map file's RPM, injection time or pump relay CAN signal from a signal of a DBC "
                        "file (the map file must exist; a signal the controller cannot take is refused, with the "
                        "reason)"),
         3, QStringLiteral("the DBC file, the signal and the map file")},
        {CliCommand::DbcExport, QStringLiteral("dbc-export"), QStringLiteral("FILE.Qtx FILE.dbc"), false,
         QStringLiteral("write the map file's three CAN signals as a DBC file, one message per CAN Id"), 2,
         QStringLiteral("the map file and the DBC file")},
    };
    // A reference to the static, so the row pointers FindCommand hands out stay valid for the
    // program's whole run.
    return commands;
}

// Exact, case-sensitive match of the typed name against each row. Null when no row has it, which
// the parser reports as "unknown command".
const CommandEntry* FindCommand(const QString& name)
{
    for (const CommandEntry& c : Commands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Each CliCommand enumerator has a row, so the fallback to the first row (ports) is reached only
// for a value outside the enum.
const CommandEntry& EntryOf(CliCommand command)
{
    for (const CommandEntry& c : Commands()) {
        if (c.command == command)
            return c;
    }
    return Commands().first();
}

// "read FILE.Qtx"
QString Synopsis(const CommandEntry& c) { return (c.name + QLatin1Char(' ') + c.argument).trimmed(); }

// The tail of every usage error, " (see qtx-cli --help)".
QString SeeHelp() { return QStringLiteral(" (see %1 --help)").arg(kCliName); }

// For example, "no command given" becomes the single stderr line "qtx-cli: no command given (see
// qtx-cli --help)".
QString UsageError(const QString& problem) { return kCliName + QStringLiteral(": ") + problem + SeeHelp(); }

// QCommandLineParser reports option names without dashes, so this restores the typed form: a
// one-letter name gets one dash and a longer name two, e.g. "h" gives "-h" and "ports-from" gives
// "--ports-from".
QString Dashes(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// One help item per table row, in table order, with the synopsis on the left, e.g. "compare
// FILE.Qtx [FILE2.Qtx]".
QString CommandsHelp()
{
    QList<HelpItem> items;
    for (const CommandEntry& c : Commands())
        items.append({Synopsis(c), c.description});
    return HelpSection(QStringLiteral("Commands"), items);
}

// Where qtx-cli finds and keeps its files, as this user's folders are now.
QString FilesEnvironmentExamples()
{
    // Three HelpSection blocks (Files, Environment, Examples), separated by a newline. The backup
    // and log entries take the folder from FolderForDisplay at call time and append a slash or the
    // log's file name to it, so the help shows the paths computed for this run.
    return HelpSection(
               QStringLiteral("Files"),
               {{QStringLiteral("com.ini"),
                 QStringLiteral("The port qtx-tool saved: beside the program, else in %1.")
                     .arg(FolderForDisplay(UserFiles::DefaultConfigFolder()))},
                {FolderForDisplay(BackupStore::DefaultFolder()) + QLatin1Char('/'),
                 QStringLiteral("What read, write and compare read from a controller, kept as map files named "
                                "SERIAL_yyyy-MM-dd_HH-mm-ss.Qtx, the latest 50 per controller.")},
                {QStringLiteral("FILE_PORT.Qtx"),
                 QStringLiteral("read on several ports: each controller's map file, named with the last part of "
                                "its port before the suffix (day.Qtx on /dev/ttyUSB0: day_ttyUSB0.Qtx).")},
                {FolderForDisplay(DiagnosticsLogFolder()) + kCliName + QStringLiteral(".log"),
                 QStringLiteral("The log for support, with .1 and .2 (1 MiB each).")},
                {kUdevRulePath, QStringLiteral("Where the rule that udev-rule prints is installed.")}})
           + QLatin1Char('\n')
           + HelpSection(
               QStringLiteral("Environment"),
               {{QStringLiteral("XDG_CONFIG_HOME"),
                 QStringLiteral("The folder of com.ini when not beside the program (~/.config).")},
                {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("The backups' folder (~/.local/share).")},
                {QStringLiteral("XDG_STATE_HOME"), QStringLiteral("The log's folder (~/.local/state).")},
                {QStringLiteral("QT_LOGGING_RULES"),
                 QStringLiteral("\"qtx.*=true\" shows the session's log on standard error too; "
                                "\"qtx.*.debug=true\" adds every request and answer in hex.")}})
           + QLatin1Char('\n')
           + HelpSection(
               QStringLiteral("Examples"),
               {{QStringLiteral("qtx-cli ports"), QStringLiteral("The serial ports, USB adapters first.")},
                {QStringLiteral("qtx-cli --port ttyUSB0 info"),
                 QStringLiteral("The dongle's and the controller's identification, on another port than the "
                                "saved one.")},
                {QStringLiteral("qtx-cli read today.Qtx"),
                 QStringLiteral("Read the settings and save them as a map file.")},
                {QStringLiteral("qtx-cli write --force old.Qtx"),
                 QStringLiteral("Write a map file, going on where the window asks \"newer\" or \"does not match\".")},
                {QStringLiteral("qtx-cli write --dry-run new.Qtx"),
                 QStringLiteral("The settings a write of new.Qtx would change, with the controller's value and "
                                "the file's; nothing is written.")},
                {QStringLiteral("qtx-cli write new.Qtx --port ttyUSB0 --port ttyUSB1 --report log.csv"),
                 QStringLiteral("Write two controllers at once, a line each on standard output, and a row each "
                                "appended to log.csv.")},
                {QStringLiteral("qtx-cli read day.Qtx --ports-from bench.txt"),
                 QStringLiteral("Read every controller on the ports listed in bench.txt, into day_ttyUSB0.Qtx, "
                                "day_ttyUSB1.Qtx ...")},
                {QStringLiteral("qtx-cli compare a.Qtx b.Qtx"),
                 QStringLiteral("The settings in which two map files differ.")},
                {QStringLiteral("qtx-cli watch --seconds 60 --csv run.csv"),
                 QStringLiteral("The live values for a minute, also recorded into run.csv.")},
                {QStringLiteral("qtx-cli watch --format json"),
                 QStringLiteral("The live values as one JSON object per answer.")},
                {QStringLiteral("qtx-cli --simulate watch"),
                 QStringLiteral("The live values of the built-in simulated controller, until Ctrl+C.")},
                {QStringLiteral("qtx-cli udev-rule --port ttyUSB0 | sudo tee ") + kUdevRulePath,
                 QStringLiteral("Let the user at the desktop use the dongle on ttyUSB0 without joining dialout "
                                "(then plug it in again).")},
                {QStringLiteral("qtx-cli dbc-import bus.dbc Engine.Speed today.Qtx --as rpm"),
                 QStringLiteral("Fill the RPM signal of today.Qtx from the signal Speed of the message Engine in "
                                "bus.dbc.")},
                {QStringLiteral("qtx-cli dbc-export today.Qtx today.dbc"),
                 QStringLiteral("The three CAN signals of today.Qtx as a DBC file for the vehicle's bus tools.")}});
}

} // namespace

// Reads the row's controller flag, which is true for info, read, write, watch, lock and compare.
bool NeedsController(CliCommand command) { return EntryOf(command).controller; }

// Narrows the per-command answer by the arguments actually given. Compare with a second file
// compares two map files, so "compare a.Qtx b.Qtx" gives false while "compare a.Qtx" gives true.
// The option checks in ParseCliCommandLine use the per-command form, so --port is still accepted
// there.
bool NeedsController(const CliOptions& options)
{
    return NeedsController(options.command) && !(options.command == CliCommand::Compare && !options.secondFile.isEmpty());
}

// The table's name for the value, e.g. CliCommand::DbcImport gives "dbc-import".
QString CommandName(CliCommand command) { return EntryOf(command).name; }

// Consulted twice while parsing: for whether --ports-from applies, and for whether more than one
// --port is allowed.
bool TakesSeveralPorts(CliCommand command)
{
    return command == CliCommand::Info || command == CliCommand::Read || command == CliCommand::Write ||
           command == CliCommand::Compare;
}

// Checks run in a fixed order and stop at the first problem: help and version, Qt's parse errors,
// the command, its positionals, options against the command, then each option's value. Each early
// return fills exactly one of answer or usageError. Options may stand before or after the command
// because the parser separates them from positionals.
CliCommandLine ParseCliCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Read, write and watch the Q-TX fuel pump controller through its USB CAN dongle, "
                       "without a window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and quit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version and quit."));
    // Repeatable: each occurrence adds a value, and parser.values later returns them in the order
    // typed.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("The dongle's serial port (ttyUSB0, /dev/ttyUSB0, COM3). Without it, "
                                                 "the port qtx-tool saved in com.ini. info, read, write and compare "
                                                 "take it more than once: one controller per port, all at once."),
                                  QStringLiteral("name"));
    const QCommandLineOption portsFrom(QStringLiteral("ports-from"),
                                       QStringLiteral("info, read, write, compare: also the ports named in <file>, "
                                                      "one a line (blank lines and # comments are skipped)."),
                                       QStringLiteral("file"));
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Talk to the built-in simulated dongle and controller instead of a serial port; no "
                       "backups are kept."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("write: go on when the controller is newer than this program or "
                                                  "does not match the file (the window's Ignore)."));
    const QCommandLineOption noVerify(QStringLiteral("no-verify"),
                                      QStringLiteral("write: do not read the settings back after writing them."));
    const QCommandLineOption noBackup(QStringLiteral("no-backup"),
                                      QStringLiteral("read, write, compare: do not keep what the controller held in "
                                                     "the backup folder."));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("watch: stop after <n> seconds (without it: at Ctrl+C)."),
                                     QStringLiteral("n"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("watch: also record every answer into <file> as the window's F8 "
                                                "does (replaced if it exists; - for standard output, in place of "
                                                "the lines)."),
                                 QStringLiteral("file"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("watch: text (the default: one line per answer), json (one JSON "
                                                   "object per answer) or csv (the recording's lines, as --csv -)."),
                                    QStringLiteral("format"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("write: read the controller and list the settings the write would "
                                                   "change, with both values; write nothing."));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Append a row per controller to <file> when the command ends: "
                                                   "time, command, port, identifications, serial number, map file "
                                                   "and its SHA-256, the exit code and its meaning, the words "
                                                   "written, verified, the settings that differed before a write, "
                                                   "the backup."),
                                    QStringLiteral("file"));
    const QCommandLineOption reportFormat(QStringLiteral("report-format"),
                                          QStringLiteral("--report's format: csv (the default; a header when the "
                                                         "file is empty) or json (one JSON object per line)."),
                                          QStringLiteral("format"));
    const QCommandLineOption as(QStringLiteral("as"),
                                QStringLiteral("dbc-import: the CAN signal to fill: rpm (RPM), inj (injection time) or "
                                               "relay (pump relay)."),
                                QStringLiteral("signal"));
    // Every option is registered for every command, so the parser accepts any of them anywhere.
    // Whether one fits the command is checked afterwards against commandOptions, so the message
    // can name both the option and the command.
    parser.addOptions({help, version, port, portsFrom, simulate, force, noVerify, noBackup, dryRun, seconds, csv,
                       format, report, reportFormat, as});

    // Which options belong to which commands; the others take none of them.
    const struct {
        // Refers to the local option objects above, which outlive this table.
        const QCommandLineOption& option;
        // A plain function pointer: the captureless lambdas and the CliCommand overload of
        // NeedsController both convert to it.
        bool (*appliesTo)(CliCommand);
    } commandOptions[] = {
        {port, [](CliCommand c) { return NeedsController(c) || c == CliCommand::UdevRule; }},
        {portsFrom, TakesSeveralPorts},
        {simulate, NeedsController},
        {dryRun, [](CliCommand c) { return c == CliCommand::Write; }},
        {format, [](CliCommand c) { return c == CliCommand::Watch; }},
        {report, NeedsController},
        {reportFormat, NeedsController},
        {force, [](CliCommand c) { return c == CliCommand::Write; }},
        {noVerify, [](CliCommand c) { return c == CliCommand::Write; }},
        {noBackup,
         [](CliCommand c) { return c == CliCommand::Read || c == CliCommand::Write || c == CliCommand::Compare; }},
        {seconds, [](CliCommand c) { return c == CliCommand::Watch; }},
        {csv, [](CliCommand c) { return c == CliCommand::Watch; }},
        {as, [](CliCommand c) { return c == CliCommand::DbcImport; }},
    };

    // Both strings start empty. When both are still empty on return, the options are complete and
    // the command is to run.
    CliCommandLine out;
    // --help and --version answer whatever else is wrong on the line.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help)) {
        // Qt's generated text has its own usage line and description, so only the part from
        // "Options:" on is kept. The custom usage line, the command list, the exit codes and the
        // files, environment and examples sections are placed around it.
        const QString generated = parser.helpText();
        out.answer = QStringLiteral("Usage: %1 [options] command [arguments]\n").arg(kCliName)
                     + parser.applicationDescription() + QStringLiteral("\n\n") + CommandsHelp() + QLatin1Char('\n')
                     + generated.mid(generated.indexOf(QStringLiteral("Options:"))) + QLatin1Char('\n')
                     + ExitCodeHelp() + QLatin1Char('\n') + FilesEnvironmentExamples();
        return out;
    }
    if (parser.isSet(version)) {
        // Like help, this answers before any check on the command or its arguments.
        out.answer = VersionText(kCliName);
        return out;
    }
    if (!parsed) {
        // Qt's words ("Missing value after '--port'.") but for an unknown
        // option, which is named as it was typed.
        const QStringList unknown = parser.unknownOptionNames();
        // Only the first unknown option is reported, e.g. "--bogus" gives "unknown option
        // '--bogus'".
        QString problem = unknown.isEmpty() ? parser.errorText()
                                            : QStringLiteral("unknown option '%1'").arg(Dashes(unknown.first()));
        // Trimming the full stop and lowering the first letter turns "Missing value after
        // '--port'." into "missing value after '--port'", so it reads as a clause after "qtx-cli:
        // ".
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        problem[0] = problem[0].toLower();
        out.usageError = UsageError(problem);
        return out;
    }

    // The parser knows no commands, so the command name arrives as the first positional argument.
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        out.usageError = UsageError(QStringLiteral("no command given"));
        return out;
    }
    const QString name = positional.takeFirst();
    // Options before the name were already consumed by the parser, so "qtx-cli --port ttyUSB0
    // info" finds "info" here.
    const CommandEntry* entry = FindCommand(name);
    if (!entry) {
        out.usageError = UsageError(QStringLiteral("unknown command '%1'").arg(name));
        return out;
    }
    CliOptions& o = out.options;
    o.command = entry->command;
    QStringList given;
    // Takes at most the required count from the front. For example, "dbc-import bus.dbc
    // Engine.Speed" collects 2 of 3 and is refused below.
    while (given.size() < entry->arguments && !positional.isEmpty())
        given << positional.takeFirst();
    // Also refuses an empty argument such as '' typed in the shell, which cannot name a file. The
    // message repeats the synopsis, e.g. "dbc-import needs the DBC file, the signal and the map
    // file: qtx-cli dbc-import FILE.dbc MESSAGE.SIGNAL FILE.Qtx --as rpm|inj|relay".
    if (given.size() < entry->arguments || given.contains(QString())) {
        out.usageError =
            UsageError(QStringLiteral("%1 needs %2: %3 %4").arg(entry->name, entry->needs, kCliName, Synopsis(*entry)));
        return out;
    }
    // dbc-import's arguments come in the order DBC file, signal, map file, so the map file is
    // given[2].
    if (o.command == CliCommand::DbcImport) {
        o.dbcFile = given[0];
        o.file = given[2];
        // DBC names are C identifiers: a dot can only stand between the two.
        const QStringList names = given[1].split(QLatin1Char('.'));
        if (names.size() != 2 || names[0].isEmpty() || names[1].isEmpty()) {
            out.usageError =
                UsageError(QStringLiteral("dbc-import takes the signal as MESSAGE.SIGNAL, not '%1'").arg(given[1]));
            return out;
        }
        o.dbcMessage = names[0];
        o.dbcSignal = names[1];
    } else if (o.command == CliCommand::DbcExport) {
        o.file = given[0];
        o.dbcFile = given[1];
    } else if (!given.isEmpty()) {
        o.file = given[0];
    }
    // Compare's optional second positional, taken after the required one. Anything still left is
    // reported next as unexpected.
    if (o.command == CliCommand::Compare && !positional.isEmpty())
        o.secondFile = positional.takeFirst();
    if (!positional.isEmpty()) {
        out.usageError = UsageError(QStringLiteral("unexpected argument '%1'").arg(positional.first()));
        return out;
    }
    // Rows are checked in table order, so when two options do not fit, the earlier row is named,
    // e.g. "--seconds does not apply to read". --help and --version are not in the table and never
    // reach this check.
    for (const auto& c : commandOptions) {
        if (parser.isSet(c.option) && !c.appliesTo(o.command)) {
            out.usageError = UsageError(
                QStringLiteral("%1 does not apply to %2").arg(Dashes(c.option.names().first()), entry->name));
            return out;
        }
    }
    // --ports-from counts as well, because it also names real ports.
    if ((parser.isSet(port) || parser.isSet(portsFrom)) && parser.isSet(simulate)) {
        out.usageError = UsageError(QStringLiteral("give --port or --simulate, not both"));
        return out;
    }
    // Every --port, in typed order: "--port ttyUSB0 --port ttyUSB1" gives two entries, and `port`
    // becomes the first. With none given, both stay empty.
    o.ports = parser.values(port);
    // "--port=" or "--port ''" yields an empty value, which could not name a port.
    if (o.ports.contains(QString())) {
        out.usageError = UsageError(QStringLiteral("--port needs the name of a port"));
        return out;
    }
    if (o.ports.size() > 1 && !TakesSeveralPorts(o.command)) {
        out.usageError = UsageError(QStringLiteral("%1 takes one port").arg(entry->name));
        return out;
    }
    // value(0) gives an empty string for an empty list instead of asserting.
    o.port = o.ports.value(0);
    // An option naming a file: its value; false, with the usage error, when
    // it is given empty.
    const auto fileOption = [&parser, &out](const QCommandLineOption& option, QString& value) {
        value = parser.value(option);
        if (!parser.isSet(option) || !value.isEmpty())
            return true;
        out.usageError =
            UsageError(QStringLiteral("--%1 needs the name of a file").arg(option.names().constLast()));
        return false;
    };
    if (!fileOption(portsFrom, o.portsFrom))
        return out;
    o.dryRun = parser.isSet(dryRun);
    if (!fileOption(report, o.report))
        return out;
    // Requires --report. "csv" keeps the default, "json" selects one object per line, and the
    // match is case-sensitive.
    if (parser.isSet(reportFormat)) {
        const QString value = parser.value(reportFormat);
        if (!parser.isSet(report)) {
            out.usageError = UsageError(QStringLiteral("--report-format needs --report FILE"));
            return out;
        }
        if (value == QLatin1String("json")) {
            o.reportFormat = ReportFormat::JsonLines;
        } else if (value != QLatin1String("csv")) {
            out.usageError = UsageError(QStringLiteral("--report-format takes csv or json, not '%1'").arg(value));
            return out;
        }
    }
    o.simulate = parser.isSet(simulate);
    o.force = parser.isSet(force);
    // Both flags default to on, and only their --no- options turn them off.
    o.verify = !parser.isSet(noVerify);
    o.backup = !parser.isSet(noBackup);
    if (!fileOption(csv, o.csv))
        return out;
    // Watch's output format. "text" keeps the default, and any other word besides json and csv is
    // refused.
    if (parser.isSet(format)) {
        const QString value = parser.value(format);
        if (value == QLatin1String("json")) {
            o.format = WatchFormat::Json;
        } else if (value == QLatin1String("csv")) {
            // The same as --csv -: the recording's lines in place of the text.
            if (!o.csv.isEmpty() && o.csv != QLatin1String("-")) {
                // --format csv already sends the recording to standard output, so it cannot be
                // combined with a --csv file. "--csv -" means the same thing and is let through.
                out.usageError = UsageError(QStringLiteral("--format csv writes the recording to standard output; "
                                                           "give it or --csv FILE, not both"));
                return out;
            }
            o.format = WatchFormat::Csv;
            // Normalising to "-" lets the check below treat --format csv and --csv - alike.
            o.csv = QStringLiteral("-");
        } else if (value != QLatin1String("text")) {
            out.usageError = UsageError(QStringLiteral("--format takes text, json or csv, not '%1'").arg(value));
            return out;
        }
    }
    // JSON objects and CSV lines would both go to standard output.
    if (o.format == WatchFormat::Json && o.csv == QLatin1String("-")) {
        out.usageError = UsageError(QStringLiteral("--csv - writes the recording to standard output; give it or "
                                                   "--format json, not both"));
        return out;
    }
    // "--csv -" alone sets the format too, so it and "--format csv" end in the same options:
    // format Csv and csv "-".
    if (o.csv == QLatin1String("-"))
        o.format = WatchFormat::Csv;
    // toInt fails on text such as "1.5" or "60s". In range, "60" gives 60, while 0 and 2000001 are
    // refused.
    if (parser.isSet(seconds)) {
        bool ok = false;
        const int n = parser.value(seconds).toInt(&ok);
        if (!ok || n < 1 || n > kMaxWatchSeconds) {
            out.usageError = UsageError(QStringLiteral("--seconds takes a whole number from 1 to %1, not '%2'")
                                            .arg(kMaxWatchSeconds)
                                            .arg(parser.value(seconds)));
            return out;
        }
        o.seconds = n;
    }
    // --as is checked only for dbc-import, where it is required. A failure sets usageError and
    // falls through to the final return, since no check follows.
    if (o.command == CliCommand::DbcImport) {
        const QString value = parser.value(as);
        if (value == QLatin1String("rpm"))
            o.dbcAs = CanSignal::Rpm;
        else if (value == QLatin1String("inj"))
            o.dbcAs = CanSignal::InjectionTime;
        else if (value == QLatin1String("relay"))
            o.dbcAs = CanSignal::PumpRelay;
        else
            out.usageError = UsageError(parser.isSet(as)
                                            ? QStringLiteral("--as takes rpm, inj or relay, not '%1'").arg(value)
                                            : QStringLiteral("dbc-import needs --as rpm, inj or relay"));
    }
    return out;
}
