// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record of each controller a command ran on (--report): one row per
// controller and command, appended to a CSV file (a header when the file is
// empty) or, as JSON Lines, one object a line. Rows are made whole and
// written with one call each, then synced, so that a row is never torn,
// whichever port ends first, nor lost in a power cut once the command has
// said it is done.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <optional>
#include <vector>

#include "cli/CliCommandLine.h"
#include "cli/ExitCodes.h"
#include "settings/SettingsChanges.h"

struct ReportRow {
    QDateTime time;         // when the command ended on this controller
    QString command;        // "write"
    QString port;
    QByteArray dongleId;    // empty where the connection did not get that far
    QByteArray controllerId;
    QByteArray serialNumber;
    QString mapFile;        // read: the file saved; write, compare: the file used
    QByteArray mapFileSha256; // hexadecimal; empty when none was read or saved
    ExitCode code = ExitCode::Success;
    std::optional<int> wordsWritten; // write: acknowledged by the controller, of 22
    std::optional<bool> verified;    // write: the read-back matched
    // write: the settings that differed before it (what it changed, or
    // would have); compare: what a write of the file would change.
    std::vector<SettingChange> changes;
    QString backup;         // the backup kept of what the controller held
};

// The header line and one row, in RFC 4180 quoting (a field with a comma,
// a quote or a line break in double quotes, its quotes doubled); both end
// in "\r\n", as the format has it.
QString ReportCsvHeader();
QString ReportCsvRow(const ReportRow& row);
// One JSON object and "\n".
QString ReportJsonLine(const ReportRow& row);

// The one writer of a report file in the program.
class ReportFile {
public:
    // Opens `path` to append to it (made when missing): only a regular file,
    // and never waiting on one (a FIFO, a device). False with *error filled
    // when it cannot be opened.
    bool open(const QString& path, ReportFormat format, QString* error);
    bool isOpen() const { return file_.isOpen(); }
    // Appends the row whole, with the header first where the file is empty,
    // in one write, then syncs it to the disk. False with *error filled.
    bool append(const ReportRow& row, QString* error);

private:
    QFile file_;
    ReportFormat format_ = ReportFormat::Csv;
};
