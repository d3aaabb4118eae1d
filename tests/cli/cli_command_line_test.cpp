// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli's command line: a command, its file, options anywhere, and every
// mistake named on standard error with a pointer to --help.
#include <gtest/gtest.h>

#include "cli/CliCommandLine.h"
#include "tests/cli/CliTestSupport.h"

namespace {
// Puts a program path in front of the arguments, so the parser gets a full command line with the
// program first, as an application's argument list would be.
CliCommandLine parse(QStringList args)
{
    args.prepend(QStringLiteral("/usr/bin/qtx-cli"));
    return ParseCliCommandLine(args);
}
// The suffix that every usage error must end with. NamesEveryUsageError builds the expected text
// as "qtx-cli: " + problem + this suffix.
const QString kSeeHelp = QStringLiteral(" (see qtx-cli --help)");
} // namespace

TEST(CliCommandLine, ReadsEachCommandWithItsArgumentsAndOptions)
{
    // One accepted command line per row, with the options it must produce. csv has a default so
    // that only the rows that use --csv need to give it.
    const struct {
        QStringList args;
        CliCommand command;
        QString file;
        std::optional<int> seconds;
        QString port;
        bool simulate;
        bool force;
        QString csv = {};
    } cases[] = {
        {{"ports"}, CliCommand::Ports, "", {}, "", false, false},
        {{"info"}, CliCommand::Info, "", {}, "", false, false},
        {{"info", "--port", "ttyUSB1"}, CliCommand::Info, "", {}, "ttyUSB1", false, false},
        {{"--simulate", "info"}, CliCommand::Info, "", {}, "", true, false},
        {{"read", "a.Qtx", "--port=/dev/ttyUSB0"}, CliCommand::Read, "a.Qtx", {}, "/dev/ttyUSB0", false, false},
        {{"--force", "write", "b.Qtx", "--simulate"}, CliCommand::Write, "b.Qtx", {}, "", true, true},
        {{"write", "b.Qtx", "--no-verify"}, CliCommand::Write, "b.Qtx", {}, "", false, false},
        {{"compare", "a.Qtx"}, CliCommand::Compare, "a.Qtx", {}, "", false, false},
        // A file whose name looks like an option, after "--".
        {{"write", "--", "-b.Qtx"}, CliCommand::Write, "-b.Qtx", {}, "", false, false},
        {{"watch"}, CliCommand::Watch, "", {}, "", false, false},
        {{"watch", "--seconds", "2"}, CliCommand::Watch, "", 2, "", false, false},
        {{"--seconds=2000000", "watch"}, CliCommand::Watch, "", 2000000, "", false, false},
        {{"watch", "--csv", "run.csv", "--seconds", "5"}, CliCommand::Watch, "", 5, "", false, false, "run.csv"},
        {{"lock", "--port", "COM3"}, CliCommand::Lock, "", {}, "COM3", false, false},
        {{"udev-rule"}, CliCommand::UdevRule, "", {}, "", false, false},
        {{"udev-rule", "--port", "ttyUSB0"}, CliCommand::UdevRule, "", {}, "ttyUSB0", false, false},
    };
    // An accepted command line leaves both usageError and answer empty. answer carries help or
    // version text, so an empty one means the command runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliCommandLine cmd = parse(c.args);
        EXPECT_EQ(cmd.usageError, QString());
        EXPECT_EQ(cmd.answer, QString());
        EXPECT_EQ(cmd.options.command, c.command);
        EXPECT_EQ(cmd.options.file, c.file);
        // seconds stays unset when --seconds is absent. "--seconds=2000000" shows that the top of
        // the range is accepted and that the option may come before the command.
        EXPECT_EQ(cmd.options.seconds, c.seconds);
        EXPECT_EQ(cmd.options.port, c.port);
        EXPECT_EQ(cmd.options.simulate, c.simulate);
        EXPECT_EQ(cmd.options.force, c.force);
        // verify is on unless "--no-verify" appears among the arguments.
        EXPECT_EQ(cmd.options.verify, !c.args.contains("--no-verify"));
        // No row here gives compare two files, so secondFile is always empty. The next test covers
        // the two-file form.
        EXPECT_EQ(cmd.options.secondFile, QString());
        EXPECT_EQ(cmd.options.csv, c.csv);
    }
}

// With one file, compare sets the file against the controller, so a controller is needed. With two
// files, the second lands in secondFile and the two are compared without a controller.
TEST(CliCommandLine, CompareTakesOneFileAndTheControllerOrTwoFiles)
{
    const CliCommandLine one = parse({"compare", "a.Qtx", "--simulate"});
    EXPECT_EQ(one.usageError, QString());
    EXPECT_TRUE(NeedsController(one.options));
    const CliCommandLine two = parse({"compare", "a.Qtx", "b.Qtx"});
    EXPECT_EQ(two.usageError, QString());
    EXPECT_EQ(two.options.secondFile, "b.Qtx");
    EXPECT_FALSE(NeedsController(two.options));
}

// The signal argument is split at its dot into message and signal name. --as maps rpm, inj and
// relay to the three CanSignal values, before or after the command. dbc-export leaves them empty
// and unset. No DBC command needs a controller.
TEST(CliCommandLine, DbcCommandsTakeTheirFilesTheSignalAndTheDefinitionToFill)
{
    const struct {
        QStringList args;
        CliCommand command;
        QString file, dbcFile, message, signal;
        std::optional<CanSignal> as;
    } cases[] = {
        {{"dbc-import", "bus.dbc", "Engine.Speed", "a.Qtx", "--as", "rpm"}, CliCommand::DbcImport, "a.Qtx", "bus.dbc",
         "Engine", "Speed", CanSignal::Rpm},
        {{"--as=inj", "dbc-import", "bus.dbc", "Stream.Pulse", "a.Qtx"}, CliCommand::DbcImport, "a.Qtx", "bus.dbc",
         "Stream", "Pulse", CanSignal::InjectionTime},
        {{"dbc-import", "bus.dbc", "Body.Relay", "a.Qtx", "--as", "relay"}, CliCommand::DbcImport, "a.Qtx", "bus.dbc",
         "Body", "Relay", CanSignal::PumpRelay},
        {{"dbc-export", "a.Qtx", "out.dbc"}, CliCommand::DbcExport, "a.Qtx", "out.dbc", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliCommandLine cmd = parse(c.args);
        EXPECT_EQ(cmd.usageError, QString());
        EXPECT_EQ(cmd.options.command, c.command);
        EXPECT_EQ(cmd.options.file, c.file);
        EXPECT_EQ(cmd.options.dbcFile, c.dbcFile);
        EXPECT_EQ(cmd.options.dbcMessage, c.message);
        EXPECT_EQ(cmd.options.dbcSignal, c.signal);
        EXPECT_EQ(cmd.options.dbcAs, c.as);
        EXPECT_FALSE(NeedsController(cmd.options));
    }
}

// Every error is prefixed with "qtx-cli: " and followed by the pointer to --help. answer stays
// empty, so nothing else is printed.
TEST(CliCommandLine, NamesEveryUsageError)
{
    // The cases draw some close lines. An empty file argument counts as missing. "--port" with
    // nothing after it and "--port=" give different messages. --seconds must be a whole number
    // from 1 to 2000000, so 0, negatives, fractions, words and 2000001 are refused. The signal
    // needs exactly one dot with a non-empty message before it.
    const struct {
        QStringList args;
        QString problem;
    } cases[] = {
        {{}, "no command given"},
        {{"--simulate"}, "no command given"},
        {{"upload"}, "unknown command 'upload'"},
        {{"info", "--simulat"}, "unknown option '--simulat'"},
        {{"-x", "info"}, "unknown option '-x'"},
        {{"read"}, "read needs the map file: qtx-cli read FILE.Qtx"},
        {{"write"}, "write needs the map file: qtx-cli write FILE.Qtx"},
        {{"write", ""}, "write needs the map file: qtx-cli write FILE.Qtx"},
        {{"read", "a.Qtx", "b.Qtx"}, "unexpected argument 'b.Qtx'"},
        {{"info", "a.Qtx"}, "unexpected argument 'a.Qtx'"},
        {{"compare", "a.Qtx", "b.Qtx", "c.Qtx"}, "unexpected argument 'c.Qtx'"},
        {{"info", "--port"}, "missing value after '--port'"},
        {{"info", "--port="}, "--port needs the name of a port"},
        {{"info", "--port", "ttyUSB0", "--simulate"}, "give --port or --simulate, not both"},
        {{"ports", "--port", "ttyUSB0"}, "--port does not apply to ports"},
        {{"ports", "--simulate"}, "--simulate does not apply to ports"},
        {{"udev-rule", "--simulate"}, "--simulate does not apply to udev-rule"},
        {{"read", "a.Qtx", "--force"}, "--force does not apply to read"},
        {{"read", "a.Qtx", "--no-verify"}, "--no-verify does not apply to read"},
        {{"info", "--seconds", "2"}, "--seconds does not apply to info"},
        {{"read", "a.Qtx", "--csv", "run.csv"}, "--csv does not apply to read"},
        {{"watch", "--csv="}, "--csv needs the name of a file"},
        {{"watch", "--csv"}, "missing value after '--csv'"},
        {{"watch", "--seconds", "0"}, "--seconds takes a whole number from 1 to 2000000, not '0'"},
        {{"watch", "--seconds", "-3"}, "--seconds takes a whole number from 1 to 2000000, not '-3'"},
        {{"watch", "--seconds", "1.5"}, "--seconds takes a whole number from 1 to 2000000, not '1.5'"},
        {{"watch", "--seconds", "soon"}, "--seconds takes a whole number from 1 to 2000000, not 'soon'"},
        {{"watch", "--seconds", "2000001"}, "--seconds takes a whole number from 1 to 2000000, not '2000001'"},
        {{"dbc-import", "bus.dbc", "E.S", "--as", "rpm"},
         "dbc-import needs the DBC file, the signal and the map file: qtx-cli dbc-import FILE.dbc MESSAGE.SIGNAL "
         "FILE.Qtx --as rpm|inj|relay"},
        {{"dbc-import", "bus.dbc", "E.S", "a.Qtx"}, "dbc-import needs --as rpm, inj or relay"},
        {{"dbc-import", "bus.dbc", "E.S", "a.Qtx", "--as", "RPM"}, "--as takes rpm, inj or relay, not 'RPM'"},
        {{"dbc-import", "bus.dbc", "Speed", "a.Qtx", "--as", "rpm"},
         "dbc-import takes the signal as MESSAGE.SIGNAL, not 'Speed'"},
        {{"dbc-import", "bus.dbc", "E.S.x", "a.Qtx", "--as", "rpm"},
         "dbc-import takes the signal as MESSAGE.SIGNAL, not 'E.S.x'"},
        {{"dbc-import", "bus.dbc", ".S", "a.Qtx", "--as", "rpm"},
         "dbc-import takes the signal as MESSAGE.SIGNAL, not '.S'"},
        {{"dbc-import", "bus.dbc", "E.S", "a.Qtx", "b.Qtx", "--as", "rpm"}, "unexpected argument 'b.Qtx'"},
        {{"dbc-import", "bus.dbc", "E.S", "a.Qtx", "--as", "rpm", "--simulate"},
         "--simulate does not apply to dbc-import"},
        {{"dbc-export", "a.Qtx"},
         "dbc-export needs the map file and the DBC file: qtx-cli dbc-export FILE.Qtx FILE.dbc"},
        {{"dbc-export", "a.Qtx", ""},
         "dbc-export needs the map file and the DBC file: qtx-cli dbc-export FILE.Qtx FILE.dbc"},
        {{"dbc-export", "a.Qtx", "b.dbc", "--as", "rpm"}, "--as does not apply to dbc-export"},
        {{"dbc-export", "a.Qtx", "b.dbc", "--port", "ttyUSB0"}, "--port does not apply to dbc-export"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliCommandLine cmd = parse(c.args);
        EXPECT_EQ(cmd.usageError, "qtx-cli: " + c.problem + kSeeHelp);
        EXPECT_EQ(cmd.answer, QString());
    }
}

// Help is given for --help or -h even after an unknown option, so asking for help wins over the
// usage error that option would raise. The help must start with the usage line and name every
// command and option listed.
TEST(CliCommandLine, HelpNamesEveryCommandAndOptionAndVersionTheLabel)
{
    for (const QStringList& args : {QStringList{"--help"}, {"-h"}, {"info", "--bogus", "--help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliCommandLine cmd = parse(args);
        EXPECT_TRUE(cmd.answer.startsWith("Usage: qtx-cli [options] command")) << cmd.answer.toStdString();
        for (const char* text : {"\n  ports ", "\n  info ", "\n  read FILE.Qtx ", "\n  write FILE.Qtx ", "\n  watch ",
                                 "\n  lock ", "\n  dbc-import FILE.dbc MESSAGE.SIGNAL FILE.Qtx --as rpm|inj|relay\n",
                                 "\n  dbc-export FILE.Qtx FILE.dbc ", "--port <name>", "--simulate", "--force",
                                 "--seconds <n>", "--as <signal>", "--version", "com.ini", "Exit codes:"})
            EXPECT_TRUE(cmd.answer.contains(text)) << text;
    }
    // --version and -v both answer with the version line, even after a command.
    for (const QStringList& args : {QStringList{"--version"}, {"watch", "-v"}}) {
        const QString version = parse(args).answer;
        EXPECT_TRUE(version.startsWith("qtx-cli A1.05\nLicense GPL-3.0-or-later: ")) << version.toStdString();
    }
}

TEST(CliCommandLine, SeveralPortsAReportAFormatAndADryRun)
{
    // An empty problem means the line is accepted and its fields are checked. The defaults are a
    // CSV report format, text watch output, no csv file and no dry run.
    const struct {
        QStringList args;
        QString problem; // empty: accepted
        QStringList ports = {};
        QString portsFrom = {};
        QString report = {};
        ReportFormat reportFormat = ReportFormat::Csv;
        WatchFormat format = WatchFormat::Text;
        // "-" means the recording goes to standard output. "--format csv" sets it to "-" too,
        // which is why "--format csv" with "--csv FILE" is refused while "--csv -" with
        // "--format=csv" is accepted.
        QString csv = {};
        bool dryRun = false;
    } cases[] = {
        {{"write", "a.Qtx", "--port", "ttyUSB0", "--port", "ttyUSB1"}, "", {"ttyUSB0", "ttyUSB1"}},
        {{"read", "a.Qtx", "--ports-from", "bench.txt", "--port", "ttyUSB0"}, "", {"ttyUSB0"}, "bench.txt"},
        {{"info", "--ports-from", "bench.txt"}, "", {}, "bench.txt"},
        {{"compare", "a.Qtx", "--port=A", "--port=B", "--report", "r.csv"}, "", {"A", "B"}, "", "r.csv"},
        {{"write", "a.Qtx", "--report", "r.json", "--report-format", "json"}, "", {}, "", "r.json",
         ReportFormat::JsonLines},
        {{"write", "a.Qtx", "--dry-run"}, "", {}, "", "", ReportFormat::Csv, WatchFormat::Text, "", true},
        {{"watch", "--format", "json"}, "", {}, "", "", ReportFormat::Csv, WatchFormat::Json},
        {{"watch", "--format", "json", "--csv", "run.csv"}, "", {}, "", "", ReportFormat::Csv, WatchFormat::Json,
         "run.csv"},
        // The recording to standard output, by either name.
        {{"watch", "--format", "csv"}, "", {}, "", "", ReportFormat::Csv, WatchFormat::Csv, "-"},
        {{"watch", "--csv", "-"}, "", {}, "", "", ReportFormat::Csv, WatchFormat::Csv, "-"},
        {{"watch", "--csv", "-", "--format=csv"}, "", {}, "", "", ReportFormat::Csv, WatchFormat::Csv, "-"},
        {{"watch", "--format", "text"}, ""},
        {{"watch", "--port", "A", "--port", "B"}, "watch takes one port"},
        {{"lock", "--port", "A", "--port", "B"}, "lock takes one port"},
        {{"watch", "--ports-from", "p.txt"}, "--ports-from does not apply to watch"},
        {{"info", "--ports-from", "p.txt", "--simulate"}, "give --port or --simulate, not both"},
        {{"info", "--ports-from="}, "--ports-from needs the name of a file"},
        {{"read", "a.Qtx", "--dry-run"}, "--dry-run does not apply to read"},
        {{"info", "--format", "json"}, "--format does not apply to info"},
        {{"watch", "--format", "xml"}, "--format takes text, json or csv, not 'xml'"},
        {{"watch", "--format", "csv", "--csv", "run.csv"},
         "--format csv writes the recording to standard output; give it or --csv FILE, not both"},
        {{"watch", "--format", "json", "--csv", "-"},
         "--csv - writes the recording to standard output; give it or --format json, not both"},
        {{"info", "--report-format", "json"}, "--report-format needs --report FILE"},
        {{"info", "--report", "r", "--report-format", "xml"}, "--report-format takes csv or json, not 'xml'"},
        {{"info", "--report="}, "--report needs the name of a file"},
        {{"ports", "--report", "r.csv"}, "--report does not apply to ports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliCommandLine cmd = parse(c.args);
        // Refused lines are checked only for their message; their options are not looked at.
        if (!c.problem.isEmpty()) {
            EXPECT_EQ(cmd.usageError, "qtx-cli: " + c.problem + kSeeHelp);
            continue;
        }
        ASSERT_EQ(cmd.usageError, QString());
        EXPECT_EQ(cmd.options.ports, c.ports);
        // port mirrors the first of ports, or is empty when no port was given, since QList::value
        // returns a default-constructed value for an index out of range.
        EXPECT_EQ(cmd.options.port, c.ports.value(0));
        EXPECT_EQ(cmd.options.portsFrom, c.portsFrom);
        EXPECT_EQ(cmd.options.report, c.report);
        EXPECT_EQ(cmd.options.reportFormat, c.reportFormat);
        EXPECT_EQ(cmd.options.format, c.format);
        EXPECT_EQ(cmd.options.csv, c.csv);
        EXPECT_EQ(cmd.options.dryRun, c.dryRun);
    }
}
