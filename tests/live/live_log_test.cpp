// SPDX-License-Identifier: GPL-3.0-or-later
// The recording format: header, lines, file name, reading back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>

#include "live/LiveData.h"
#include "live/LiveLog.h"
#include "live/LiveAnswers.h"

using namespace live_answers;

namespace {
const char* const kHeader =
    "Time,Seconds [s],Input voltage [V],Pump RPM [RPM],Driver temp. [°C],Input load [%],Pump output [%],"
    "CAN RPM [RPM],CAN Inj. time [ms],Enable pin [0/1],Pump on [0/1],Error [0/1],Power interrupted [0/1],"
    "Pump test output [%],Comm errors\n";

struct LocaleScope {
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Reads `text` as the window does, in pieces of `piece` bytes (0: whole).
LiveLogReadResult Read(const QByteArray& text, QList<LiveLogRow>* rows, qsizetype piece = 0)
{
    LiveLogReader reader([rows](const LiveLogRow& r) { rows->append(r); });
    for (qsizetype at = 0; at < text.size(); at += piece ? piece : text.size())
        reader.feed(text.constData() + at, std::min(piece ? piece : text.size(), text.size() - at));
    reader.finish();
    return reader.result();
}
} // namespace

TEST(LiveLog, HeaderNamesEveryColumnWithItsUnit)
{
    EXPECT_EQ(LiveLogHeader(), QString::fromUtf8(kHeader));
}

TEST(LiveLog, LinesCarryTheShownNumbersWithADotInEveryLocale)
{
    const struct {
        Words words;
        std::optional<int> testOutput;
        int commErrors;
        qint64 elapsedMs;
        const char* line;
    } cases[] = {
        {{1234, 3000, 0xFFF6, 45, 60, 2500, 1500, 0x0007}, std::nullopt, 0, 0,
         "2026-11-01T14:03:07.123+01:00,0.000,12.3,3000,-10,45,60,2500,1.500,1,1,1,0,,0\n"},
        {{999, 0, 25, 0, 0, 0, 65535, 0x0008}, 55, 3, 1234,
         "2026-11-01T14:03:08.357+01:00,1.234,10.0,0,25,0,0,0,65.535,0,0,0,1,55,3\n"},
        {{65535, 65535, 0x8000, 65535, 65535, 65535, 7, 0xFFF0}, 0, 5, 3'600'000,
         "2026-11-01T15:03:07.123+01:00,3600.000,655.0,65535,-32768,65535,65535,65535,0.007,0,0,0,0,0,5\n"},
        {{0, 12, 0x7FFF, 100, 100, 800, 0, 0xFFFF}, 100, 0, 86'399'999,
         "2026-11-02T14:03:07.122+01:00,86399.999,0.0,12,32767,100,100,800,0.000,1,1,1,1,100,0\n"},
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale& locale : {german, english}) {
        LocaleScope scope(locale);
        for (const auto& c : cases) {
            LiveLogRow row;
            row.elapsedMs = c.elapsedMs;
            row.time = StartTime().addMSecs(c.elapsedMs);
            row.values = LiveValuesFromAnswer(Answer(c.words), c.testOutput, c.commErrors);
            EXPECT_EQ(LiveLogLine(row), QString::fromUtf8(c.line)) << locale.name().toStdString();
        }
        EXPECT_EQ(LiveLogHeader(), QString::fromUtf8(kHeader));
    }
    // The dashboard keeps the user's separator meanwhile.
    EXPECT_EQ(DecodeLiveData(Answer({.voltage = 1234}), german).inputVoltage, "12,3");
}

TEST(LiveLog, TimeIsWrittenWithTheOffsetOfItsOwnZone)
{
    LiveLogRow row;
    row.values = LiveValuesFromAnswer(Answer({}), std::nullopt, 0);
    const struct {
        QDateTime time;
        const char* start;
    } cases[] = {
        {QDateTime(QDate(2026, 7, 1), QTime(9, 0), QTimeZone(7200)), "2026-07-01T09:00:00.000+02:00,"},
        {QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999), QTimeZone::utc()), "2026-01-31T23:59:59.999Z,"},
        {QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59, 999), QTimeZone("Europe/Amsterdam")).addMSecs(1),
         "2026-03-29T03:00:00.000+02:00,"},
    };
    for (const auto& c : cases) {
        row.time = c.time;
        EXPECT_TRUE(LiveLogLine(row).startsWith(QString::fromUtf8(c.start))) << LiveLogLine(row).toStdString();
    }
}

TEST(LiveLog, FileNameFromSerialNumberAndStartIsSafe)
{
    const QDateTime start = StartTime();
    const struct {
        QString serial;
        const char* name;
    } cases[] = {
        {"QT240117", "QT240117_2026-11-01_14-03-07.csv"},
        {"  QT240117 ", "QT240117_2026-11-01_14-03-07.csv"},
        {"../../etc/passwd", "______etc_passwd_2026-11-01_14-03-07.csv"},
        {"A:B\\C/D*E?F\"G<H>I|J.K", "A_B_C_D_E_F_G_H_I_J_K_2026-11-01_14-03-07.csv"},
        {QString::fromUtf8("Qé\x01\x7F-_9"), "Q___-_9_2026-11-01_14-03-07.csv"},
        {"", "controller_2026-11-01_14-03-07.csv"},
        {QString(40, QLatin1Char('X')), "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX_2026-11-01_14-03-07.csv"},
    };
    for (const auto& c : cases) {
        const QString name = LiveLogFileName(c.serial, start);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.serial.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char(':')));
    }
}

TEST(LiveLog, ReadsBackWhatItWrote)
{
    QByteArray text = LiveLogHeader().toUtf8();
    QList<LiveLogRow> written;
    const struct {
        Words words;
        std::optional<int> testOutput;
        int commErrors;
    } answers[] = {
        {{1234, 3000, 0xFFF6, 45, 60, 2500, 1500, 0x0007}, std::nullopt, 0},
        {{999, 1, 25, 0, 0, 0, 65535, 0x0008}, 55, 3},
        {{65535, 65535, 0x8000, 65535, 65535, 65535, 7, 0x0002}, 0, 5},
    };
    qint64 elapsed = 0;
    for (const auto& a : answers) {
        LiveLogRow row{StartTime().addMSecs(elapsed), elapsed, LiveValuesFromAnswer(Answer(a.words), a.testOutput, a.commErrors)};
        written << row;
        text += LiveLogLine(row).toUtf8();
        elapsed += 5317;
    }
    QList<LiveLogRow> read;
    const LiveLogReadResult r = Read(text, &read);
    EXPECT_TRUE(r.isLog);
    EXPECT_EQ(r.rows, 3);
    EXPECT_TRUE(r.badLines.isEmpty());
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].time, written[i].time);
        EXPECT_EQ(read[i].time.offsetFromUtc(), 3600);
        EXPECT_EQ(read[i].elapsedMs, written[i].elapsedMs);
        for (int c = 0; c < kLiveChannelCount; ++c) {
            if (std::isnan(written[i].values[c])) {
                EXPECT_TRUE(std::isnan(read[i].values[c])) << i << " " << c;
            } else {
                EXPECT_EQ(read[i].values[c], written[i].values[c]) << i << " " << c;
            }
        }
        EXPECT_EQ(LiveLogLine(read[i]), LiveLogLine(written[i]));
    }
}

TEST(LiveLog, ReadingSkipsDamagedLinesAndRefusesOtherFiles)
{
    const QByteArray header = LiveLogHeader().toUtf8();
    const QByteArray good = "2026-11-01T14:03:07.123+01:00,0.000,12.3,3000,-10,45,60,2500,1.500,1,1,1,0,,0\n";
    auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    const struct {
        QByteArray text;
        bool isLog;
        int rows;
        QList<int> bad;
        const char* why = ""; // the first bad line's reason
    } cases[] = {
        {header + good + good, true, 2, {}},
        {QByteArray(header).replace("\n", "\r\n") + QByteArray(good).replace("\n", "\r\n"), true, 1, {}},
        {"\xEF\xBB\xBF" + header + good, true, 1, {}},
        {header + good + "2026-11-01T14:03:07.223+01:00,0.100,12", true, 1, {3}, "fewer fields than the header names"},
        {header + good + good.chopped(1), true, 2, {}},                             // the last line end lost
        {header.chopped(1), true, 0, {}},
        {header + "\n" + good, true, 1, {}}, // empty line
        // A comma decimal: every value one field on, the empty test output on the comm errors.
        {header + with("12.3", "12,3") + good, true, 1, {2},
         "the value of Comm errors is missing, not a number or out of range"},
        {header + with("2026-11-01T", "yesterday ") + good, true, 1, {2}, "the time is not a date and time"},
        {header + with(",0.000,", ",-1.000,"), true, 0, {2}, "the seconds are not a number of 0 or more"},
        // Only the test output may be empty.
        {header + with(",1.500,", ",,"), true, 0, {2},
         "the value of CAN Inj. time [ms] is missing, not a number or out of range"},
        {header + with(",0\n", ",0,0\n") + good, true, 1, {2}, "more fields than the header names"},
        {header + with(",0\n", ",0,\n") + good, true, 1, {2}, "more fields than the header names"}, // empty
        {header + with(",0\n", "\n") + good, true, 1, {2}, "fewer fields than the header names"},
        // Values the plot cannot draw.
        {header + with(",12.3,", ",inf,") + with(",3000,", ",nan,") + with(",-10,", ",-inf,") + good, true, 1,
         {2, 3, 4}, "the value of Input voltage [V] is missing, not a number or out of range"},
        {header + with(",12.3,", ",1e308,") + with(",0.000,", ",1e308,") + with(",,", ",1e10,") + good, true, 1,
         {2, 3, 4}, "the value of Input voltage [V] is missing, not a number or out of range"},
        {header + with(",12.3,", ",1000000000,") + with(",-10,", ",-1000000000,") + with(",45,", ",1000000000.001,"),
         true, 2, {4}, "the value of Input load [%] is missing, not a number or out of range"},
        {header + QByteArray(5000, 'x') + "\n" + good, true, 1, {2}, "longer than any line of a recording"},
        {header + good + QByteArray(5000, 'x'), true, 1, {3}, "longer than any line of a recording"},
        {"Time,Seconds\n" + good, false, 0, {}},
        {QByteArray(2000, 'x') + "\n" + header + good, false, 0, {}},
        {QByteArray(), false, 0, {}},
        {QByteArray(3000, '\0'), false, 0, {}},
    };
    // In pieces of every size as well: a slice may end anywhere in a line.
    for (const qsizetype piece : {0, 1, 2, 7, 100, 1025}) {
        for (const auto& c : cases) {
            QList<LiveLogRow> rows;
            const LiveLogReadResult r = Read(c.text, &rows, piece);
            const std::string what = c.text.left(80).toStdString() + " in pieces of " + std::to_string(piece);
            EXPECT_EQ(r.isLog, c.isLog) << what;
            EXPECT_EQ(r.rows, c.rows) << what;
            EXPECT_EQ(rows.size(), c.rows) << what;
            EXPECT_EQ(r.badLines, c.bad) << what;
            EXPECT_EQ(r.firstBadReason.toStdString(), c.why) << what;
        }
    }
}

TEST(LiveLog, TimesAndNumbersAreReadAsQtReadsThem)
{
    // The reader takes the recorder's own forms apart itself, for speed; what
    // it makes of them, and of every other form, must be what Qt makes of it.
    const QByteArray header = LiveLogHeader().toUtf8();
    const QByteArray rest = ",0.000,12.3,3000,-10,45,60,2500,1.500,1,1,1,0,,0\n";
    const char* const times[] = {
        "2026-11-01T14:03:07.123+01:00", "2026-11-01T14:03:07.123Z", "2026-07-01T09:00:00.000-09:30",
        "2024-02-29T23:59:59.999+14:00", "2000-02-29T12:00:00.000+05:45", "2026-12-31T23:59:59.999-12:00",
        "1970-01-01T00:00:00.000Z", "1969-12-31T23:59:59.999Z", "1900-03-01T00:00:00.000Z",
        "9999-12-31T23:59:59.999Z", "2026-11-01T14:03:07.123-00:00", "2026-11-01T14:03:07.123+00:00",
        // Not dates.
        "2023-02-29T00:00:00.000Z", "2100-02-29T00:00:00.000Z", "2026-13-01T00:00:00.000Z", "2026-00-10T00:00:00.000Z",
        "2026-11-00T00:00:00.000Z", "2026-04-31T00:00:00.000Z", "2026-11-01T14:60:00.000Z", "2026-11-01T14:03:60.000Z",
        "2026-11-01T14:03:07.123+01:60", "2026-11-01T14:03:07.123+01", "2026-11-01T14:03:07.12a+01:00",
        "2026-11-01T14:03:07.123 01:00",
        // Other forms, left to Qt.
        "2026-11-01T24:00:00.000Z", "2026-11-01T14:03:07.123+15:00", "2026-11-01T14:03:07+01:00",
        "2026-11-01T14:03:07.123", "2026-11-01 14:03:07.123Z", "2026-11-01T14:03:07.1234Z",
        "2026-11-01T14:03:07.123+0100", "1899-12-31T23:59:59.999Z", "0999-01-01T00:00:00.000Z",
    };
    for (const char* time : times) {
        const QDateTime expected = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs);
        QList<LiveLogRow> rows;
        const LiveLogReadResult r = Read(header + time + rest, &rows);
        ASSERT_EQ(r.rows, expected.isValid() ? 1 : 0) << time;
        if (expected.isValid()) {
            EXPECT_EQ(rows[0].time, expected) << time;
            EXPECT_EQ(rows[0].time.timeSpec(), expected.timeSpec()) << time;
            EXPECT_EQ(rows[0].time.offsetFromUtc(), expected.offsetFromUtc()) << time;
        }
    }

    const struct {
        const char* text;
        bool accepted;
    } numbers[] = {
        {"12.3", true}, {"-10", true}, {"0", true}, {"-0", true}, {"0.007", true}, {"65.535", true},
        {"0.1", true}, {"999999999.999999", true}, {"0.1234567890123456", true}, {"100000000.0000001", true},
        {"0.000000000000001", true}, {"1e3", true}, {"1.5E-2", true}, {".5", true}, {"5.", true},
        {"1000000000", true}, {"-1000000000", true},
        {"", false}, {"-", false}, {".", false}, {"1.2.3", false}, {"0x10", false}, {"1e", false}, {"--1", false},
        {" 5", false}, {"5 ", false}, {"+5", false}, {"inf", false}, {"-inf", false}, {"nan", false},
        {"infinity", false}, {"1e308", false}, {"1e400", false}, {"1e10", false}, {"-1000000000.5", false},
        {"1000000001", false},
    };
    for (const auto& n : numbers) {
        QList<LiveLogRow> rows;
        const LiveLogReadResult r =
            Read(header + "2026-11-01T14:03:07.123+01:00,0.000," + n.text + ",3000,-10,45,60,2500,1.500,1,1,1,0,,0\n",
                 &rows);
        ASSERT_EQ(r.rows, n.accepted ? 1 : 0) << n.text;
        if (n.accepted) {
            bool ok = false;
            const double expected = QByteArray(n.text).toDouble(&ok);
            ASSERT_TRUE(ok) << n.text;
            EXPECT_EQ(At(rows[0].values, LiveChannel::InputVoltage), expected) << n.text; // to the last bit
            EXPECT_EQ(std::signbit(At(rows[0].values, LiveChannel::InputVoltage)), std::signbit(expected)) << n.text;
        }
    }
}
