// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qtx-cli's command line: one command, its arguments, and options that may
// stand anywhere. Commands and options are tables, so that a later command
// (compare) or option (--csv, --no-verify …) is one more row.
#include <QString>
#include <QStringList>

#include <optional>

#include "settings/DbcSignals.h"

enum class CliCommand { Ports, Info, Read, Write, Watch, Lock, Compare, UdevRule, DbcImport, DbcExport };

// watch --format: the dashboard's line, a JSON object, or the recording's CSV lines.
enum class WatchFormat { Text, Json, Csv };
// --report-format: CSV rows, or one JSON object per line.
enum class ReportFormat { Csv, JsonLines };

struct CliOptions {
    CliCommand command = CliCommand::Ports;
    QString file;                // read, write, compare, dbc-import, dbc-export: the map file
    QString secondFile;          // compare: the other map file; empty: the controller
    std::optional<int> seconds;  // watch: how long; none until interrupted
    QString csv;                 // watch --csv: the recording to write; empty: none
    QString port;                // --port; empty: the port saved in com.ini
    QStringList ports;           // every --port, in order (several: one session per port)
    QString portsFrom;           // --ports-from: a file naming more ports, one a line
    bool simulate = false;       // the built-in simulated dongle and controller
    bool force = false;          // write: go on past the identification questions
    bool backup = true;          // read, write, compare: keep what the controller held in the backup folder (--no-backup)
    bool verify = true;          // write: read the settings back and compare them (--no-verify)
    bool dryRun = false;         // write: show what would change, write nothing
    WatchFormat format = WatchFormat::Text;
    QString report;              // --report: the file a row per controller is appended to; empty: none
    ReportFormat reportFormat = ReportFormat::Csv;
    QString dbcFile;             // dbc-import: the DBC file read; dbc-export: the one written
    QString dbcMessage;          // dbc-import: MESSAGE.SIGNAL, the message
    QString dbcSignal;           // ... and the signal
    std::optional<CanSignal> dbcAs; // dbc-import --as: the definition filled
};

struct CliCommandLine {
    CliOptions options;
    // --help or --version: the text for standard output; nothing is run.
    QString answer;
    // A usage error: one line for standard error, naming the problem and
    // pointing to --help; nothing is run.
    QString usageError;
};

inline const QString kCliName = QStringLiteral("qtx-cli");
// The longest watch: about three weeks, within a timer's range.
constexpr int kMaxWatchSeconds = 2000000;

// `arguments` as QCoreApplication::arguments() gives them: the program first.
CliCommandLine ParseCliCommandLine(const QStringList& arguments);

// Whether the command talks to the controller (and so takes --port and
// --simulate); compare does unless it is given two files.
bool NeedsController(CliCommand command);
bool NeedsController(const CliOptions& options);
// The command's name as typed.
QString CommandName(CliCommand command);
// Whether the command runs on several ports at once (info, read, write, compare).
bool TakesSeveralPorts(CliCommand command);
