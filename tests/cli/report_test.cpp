// SPDX-License-Identifier: GPL-3.0-or-later
// The record of each controller (--report): its rows as CSV and as JSON
// Lines, and the file they are appended to.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/stat.h>

#include "cli/Report.h"
#include "harness/QtPrinting.h"
#include "harness/TestFiles.h"

namespace {

// Every field is set, including a failed verify (code 9) and a map path holding quotes and a
// comma. This exercises CSV quoting and typed JSON fields.
ReportRow AWrite()
{
    ReportRow r;
    // The 45 ms and the +01:00 offset both appear in the written time, "14:07:09.045+01:00".
    r.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45), QTimeZone(3600));
    r.command = "write";
    r.port = "/dev/ttyUSB0";
    r.dongleId = "Q02CAN105";
    r.controllerId = "QTXAAC001";
    r.serialNumber = "QT240117";
    r.mapFile = "/maps/van \"7\", blue.Qtx";
    r.mapFileSha256 = QByteArray(64, 'a');
    r.code = ExitCode::Verify;
    r.wordsWritten = 22;
    r.verified = false;
    // Each change is setting, controller value and value to write. In CSV they become "setting:
    // controller X, to write Y", joined by "; ". A setting name that already ends in " :" gets no
    // second colon.
    r.changes = {{"max pump current :", "95 %", "80 %"}, {"RPM CAN Id", "653 ($28D)", "768 ($300)"}};
    r.backup = "/home/t/backups/QT240117_2024-03-05_14-07-08.Qtx";
    return r;
}

} // namespace

TEST(CliReport, ACsvRowQuotesWhatWouldSplitItAndLeavesTheRestAsItIs)
{
    // The header and every row end in CRLF.
    EXPECT_EQ(ReportCsvHeader(), "time,command,port,dongle,controller,serial number,map file,map file SHA-256,"
                                 "exit code,result,words written,verified,settings changed,backup\r\n");
    // Quotes inside a quoted field are doubled. The result text here comes from the exit code
    // alone, since the row sets no result.
    EXPECT_EQ(ReportCsvRow(AWrite()),
              "2024-03-05T14:07:09.045+01:00,write,/dev/ttyUSB0,Q02CAN105,QTXAAC001,QT240117,"
              "\"/maps/van \"\"7\"\", blue.Qtx\"," + QString(64, 'a') + ",9,"
              "write: the settings read back differ from those written,22,no,"
              "\"max pump current : controller 95 %, to write 80 %; RPM CAN Id: controller 653 ($28D), to write "
              "768 ($300)\",/home/t/backups/QT240117_2024-03-05_14-07-08.Qtx\r\n");

    // What a command that is no write leaves empty; a line break in a field stays inside its quotes.
    ReportRow info;
    info.time = AWrite().time;
    info.command = "info";
    info.port = "ttyUSB1\nx";
    info.code = ExitCode::Controller;
    // The fields a command other than write leaves unset come out empty. Code 5 gives "no answer
    // from the controller", and the port's line break keeps that field quoted.
    EXPECT_EQ(ReportCsvRow(info), "2024-03-05T14:07:09.045+01:00,info,\"ttyUSB1\nx\",,,,,,5,"
                                  "no answer from the controller,,,,\r\n");
}

TEST(CliReport, AJsonLineIsOneObjectWithTypedFields)
{
    const QString line = ReportJsonLine(AWrite());
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(o["time"].toString(), "2024-03-05T14:07:09.045+01:00");
    EXPECT_EQ(o["map_file"].toString(), "/maps/van \"7\", blue.Qtx");
    EXPECT_EQ(o["serial_number"].toString(), "QT240117");
    // The -1 default tells a missing or non-numeric field apart from a real number.
    EXPECT_EQ(o["exit_code"].toInt(-1), 9);
    EXPECT_EQ(o["words_written"].toInt(-1), 22);
    EXPECT_TRUE(o["verified"].isBool() && !o["verified"].toBool());
    const QJsonArray changes = o["settings_changed"].toArray();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1].toObject()["setting"].toString(), "RPM CAN Id");
    EXPECT_EQ(changes[1].toObject()["controller"].toString(), "653 ($28D)");
    EXPECT_EQ(changes[1].toObject()["to_write"].toString(), "768 ($300)");

    ReportRow read = AWrite();
    read.command = "read";
    // Unset optionals must appear as JSON null, not as absent keys or 0/false.
    read.wordsWritten.reset();
    read.verified.reset();
    const QJsonObject r = QJsonDocument::fromJson(ReportJsonLine(read).toUtf8()).object();
    EXPECT_TRUE(r["words_written"].isNull());
    EXPECT_TRUE(r["verified"].isNull());
}

TEST(CliReport, RowsAreAppendedWithTheCsvHeaderOnlyWhileTheFileIsEmpty)
{
    QTemporaryDir dir;
    for (const ReportFormat format : {ReportFormat::Csv, ReportFormat::JsonLines}) {
        const QString path = dir.filePath(format == ReportFormat::Csv ? "r.csv" : "r.jsonl");
        QString expected;
        // Each pass opens the file afresh and appends two rows, so the second pass must add to the
        // first pass's rows and must not replace them.
        for (int run = 0; run < 2; ++run) {
            ReportFile report;
            QString error;
            ASSERT_TRUE(report.open(path, format, &error)) << error.toStdString();
            for (int row = 0; row < 2; ++row) {
                ASSERT_TRUE(report.append(AWrite(), &error)) << error.toStdString();
                expected += format == ReportFormat::Csv ? ReportCsvRow(AWrite()) : ReportJsonLine(AWrite());
            }
        }
        // The CSV header appears once, before all four rows; JSON Lines has no header.
        if (format == ReportFormat::Csv)
            expected.prepend(ReportCsvHeader());
        EXPECT_EQ(QString::fromUtf8(ReadAll(path)), expected);
    }
}

TEST(CliReport, OnlyARegularFileIsAReport)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    // A FIFO in the scratch folder, so that open meets something that exists but is no regular
    // file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        QString why;
    } cases[] = {
        {fifo, "Not a regular file but a FIFO"},
        {dir.path(), "Not a regular file but a folder"},
        {dir.filePath("none/r.csv"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        ReportFile report;
        QString error;
        // Each failure must come with the reason shown in the table and leave the report closed.
        EXPECT_FALSE(report.open(c.path, ReportFormat::Csv, &error));
        EXPECT_EQ(error, c.why);
        EXPECT_FALSE(report.isOpen());
    }
}
