// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "cli/CliOutput.h"
#include "platform/Files.h"

#include <cerrno>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

QString csvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar c : text) {
        if (special.contains(c))
            return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
    }
    return text;
}

QString time(const ReportRow& row)
{
    // Local time with its offset, as a watch line has it.
    return row.time.toOffsetFromUtc(row.time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString yesNo(const std::optional<bool>& b) { return b ? (*b ? QStringLiteral("yes") : QStringLiteral("no")) : QString(); }

} // namespace

QString ReportCsvHeader()
{
    return QStringLiteral("time,command,port,dongle,controller,serial number,map file,map file SHA-256,exit code,"
                          "result,words written,verified,settings changed,backup\r\n");
}

QString ReportCsvRow(const ReportRow& row)
{
    const QStringList fields = {
        time(row),
        row.command,
        row.port,
        DeviceText(row.dongleId),
        DeviceText(row.controllerId),
        DeviceText(row.serialNumber),
        row.mapFile,
        QString::fromLatin1(row.mapFileSha256),
        QString::number(ToInt(row.code)),
        ExitCodeMeaning(row.code),
        row.wordsWritten ? QString::number(*row.wordsWritten) : QString(),
        yesNo(row.verified),
        DescribeChanges(row.changes).join(QStringLiteral("; ")),
        row.backup,
    };
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString ReportJsonLine(const ReportRow& row)
{
    QJsonArray changes;
    for (const SettingChange& c : row.changes)
        changes.append(QJsonObject{{QStringLiteral("setting"), c.name},
                                   {QStringLiteral("controller"), c.controller},
                                   {QStringLiteral("to_write"), c.toWrite}});
    const QJsonObject o{
        {QStringLiteral("time"), time(row)},
        {QStringLiteral("command"), row.command},
        {QStringLiteral("port"), row.port},
        {QStringLiteral("dongle"), DeviceText(row.dongleId)},
        {QStringLiteral("controller"), DeviceText(row.controllerId)},
        {QStringLiteral("serial_number"), DeviceText(row.serialNumber)},
        {QStringLiteral("map_file"), row.mapFile},
        {QStringLiteral("map_file_sha256"), QString::fromLatin1(row.mapFileSha256)},
        {QStringLiteral("exit_code"), ToInt(row.code)},
        {QStringLiteral("result"), ExitCodeMeaning(row.code)},
        {QStringLiteral("words_written"), row.wordsWritten ? QJsonValue(*row.wordsWritten) : QJsonValue()},
        {QStringLiteral("verified"), row.verified ? QJsonValue(*row.verified) : QJsonValue()},
        {QStringLiteral("settings_changed"), changes},
        {QStringLiteral("backup"), row.backup},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

bool ReportFile::open(const QString& path, ReportFormat format, QString* error)
{
    format_ = format;
    return OpenRegularFile(path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, file_, error);
}

bool ReportFile::append(const ReportRow& row, QString* error)
{
    QString text = format_ == ReportFormat::Csv ? ReportCsvRow(row) : ReportJsonLine(row);
    // Another program may have appended since the file was opened: its size
    // now tells whether the header is still missing.
    if (format_ == ReportFormat::Csv && file_.size() == 0)
        text.prepend(ReportCsvHeader());
    const QByteArray bytes = text.toUtf8();
    if (file_.write(bytes) != bytes.size()) {
        if (error)
            *error = file_.errorString();
        return false;
    }
#if defined(Q_OS_UNIX)
    if (::fsync(file_.handle()) != 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
#endif
    return true;
}
