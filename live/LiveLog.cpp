// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/LiveLog.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "live/LiveData.h"

namespace {
const std::array<LiveChannelInfo, kLiveChannelCount> kChannels = {{
    {QStringLiteral("Input voltage"), QStringLiteral("V"), 1, false},
    {QStringLiteral("Pump RPM"), QStringLiteral("RPM"), 0, false},
    {QStringLiteral("Driver temp."), QStringLiteral("°C"), 0, false},
    {QStringLiteral("Input load"), QStringLiteral("%"), 0, false},
    {QStringLiteral("Pump output"), QStringLiteral("%"), 0, false},
    {QStringLiteral("CAN RPM"), QStringLiteral("RPM"), 0, false},
    {QStringLiteral("CAN Inj. time"), QStringLiteral("ms"), 3, false},
    {QStringLiteral("Enable pin"), QStringLiteral("0/1"), 0, true},
    {QStringLiteral("Pump on"), QStringLiteral("0/1"), 0, true},
    {QStringLiteral("Error"), QStringLiteral("0/1"), 0, true},
    {QStringLiteral("Power interrupted"), QStringLiteral("0/1"), 0, true},
    {QStringLiteral("Pump test output"), QStringLiteral("%"), 0, false},
    {QStringLiteral("Comm errors"), QString(), 0, false},
}};

constexpr int kTimeColumns = 2;
constexpr int kColumns = kTimeColumns + kLiveChannelCount;
// A line is about 110 characters; anything much longer is not one of ours.
constexpr qint64 kMaxLine = 1024;

QString ColumnTitle(const QString& name, const QString& unit)
{
    return unit.isEmpty() ? name : name + QStringLiteral(" [") + unit + QLatin1Char(']');
}

// Local times carry their offset, so a line is unambiguous across a change
// to or from summer time.
QString IsoTime(const QDateTime& t)
{
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString Seconds(qint64 ms)
{
    ms = qMax<qint64>(ms, 0);
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The digits at p as a number, or -1.
int Digits(const char* p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// The time as the recorder writes it, "2026-11-01T14:03:07.123+01:00" or
// "...Z", read without the general date parser, which costs most of a line's
// time. False for any other form, which that parser then judges.
bool ParseOwnTime(const char* p, qsizetype n, QDateTime& time)
{
    if ((n != 24 && n != 29) || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':'
        || p[19] != '.')
        return false;
    const int y = Digits(p, 4), mo = Digits(p + 5, 2), d = Digits(p + 8, 2);
    const int h = Digits(p + 11, 2), mi = Digits(p + 14, 2), s = Digits(p + 17, 2), ms = Digits(p + 20, 3);
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 || mi < 0 || mi > 59
        || s < 0 || s > 59 || ms < 0)
        return false;
    int offset = 0;
    if (n == 24) {
        if (p[23] != 'Z')
            return false;
    } else {
        const int oh = Digits(p + 24, 2), om = Digits(p + 27, 2);
        if ((p[23] != '+' && p[23] != '-') || p[26] != ':' || oh < 0 || oh > 14 || om < 0 || om > 59)
            return false;
        offset = (p[23] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
    const qint64 msecs = DaysFromCivil(y, mo, d) * 86'400'000 + ((h * 60 + mi) * 60 + s) * qint64(1000) + ms
                         - offset * qint64(1000);
    time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
    return true;
}

// A number in any form from_chars reads, in the field from `b` on; `p` is
// left at the field's end.
Q_NEVER_INLINE bool ParseOtherNumber(const char* b, const char*& p, const char* e, double& v)
{
    while (p != e && *p != ',')
        ++p;
    const auto [end, error] = std::from_chars(b, p, v);
    return error == std::errc() && end == p;
}

// The number in the field that starts at `p`, which is left at the field's
// end (a comma or the end of the line). The recorder's own form ("-12.345",
// few digits) is read here, once per value of every line: the integer of its
// digits over a power of ten, both exact in a double, is the correctly
// rounded value, as from_chars gives it. Every other form goes to from_chars.
Q_ALWAYS_INLINE bool ParseNumber(const char*& p, const char* e, double& v)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* const b = p;
    const bool negative = p != e && *p == '-';
    const char* q = b + negative;
    quint64 mantissa = 0;
    int digits = 0, decimals = -1;
    for (; q != e && unsigned(*q - '0') < 10; ++q, ++digits)
        mantissa = mantissa * 10 + unsigned(*q - '0');
    if (digits > 0 && q != e && *q == '.') {
        const char* fraction = ++q;
        for (; q != e && unsigned(*q - '0') < 10; ++q, ++digits)
            mantissa = mantissa * 10 + unsigned(*q - '0');
        decimals = int(q - fraction);
    }
    p = q;
    if ((q != e && *q != ',') || digits == 0 || digits > 15 || decimals == 0)
        return ParseOtherNumber(b, p, e, v);
    v = double(mantissa) / kPowers[std::max(decimals, 0)];
    if (negative)
        v = -v;
    return true;
}

// A value the plot can draw: not inf or nan, nor beyond what its scales hold.
bool Drawable(double v) { return std::abs(v) <= kLiveLogMaxValue; }

// Why a line is not one of a recording, as ParseLine finds it.
enum class LineFault { None, Time, Seconds, Value, FewerFields, MoreFields };

// Reads the line field by field, from left to right; `channel` is the one
// whose value is not a number on LineFault::Value.
LineFault ParseLine(const char* b, const char* e, LiveLogRow& row, int& channel)
{
    const char* p = static_cast<const char*>(std::memchr(b, ',', size_t(e - b)));
    if (!p)
        return LineFault::FewerFields;
    if (!ParseOwnTime(b, p - b, row.time)) {
        row.time = QDateTime::fromString(QString::fromUtf8(b, p - b), Qt::ISODateWithMs);
        if (!row.time.isValid())
            return LineFault::Time;
    }
    ++p;
    double seconds = 0;
    if (!ParseNumber(p, e, seconds) || !(seconds >= 0) || !Drawable(seconds))
        return LineFault::Seconds;
    if (p == e)
        return LineFault::FewerFields;
    row.elapsedMs = std::llround(seconds * 1000);
    for (int c = 0; c < kLiveChannelCount; ++c) {
        ++p; // the comma before the field
        double& v = row.values[size_t(c)];
        if (LiveChannel(c) == LiveChannel::TestOutput && (p == e || *p == ','))
            v = std::numeric_limits<double>::quiet_NaN(); // no pump test ran
        else if (!ParseNumber(p, e, v) || !Drawable(v))
            return channel = c, LineFault::Value;
        if (p == e && c + 1 < kLiveChannelCount)
            return LineFault::FewerFields; // fewer fields than the header names
    }
    if (p != e)
        return LineFault::MoreFields; // more fields than the header names
    return LineFault::None;
}

QString FaultText(LineFault fault, int channel)
{
    switch (fault) {
    case LineFault::Time: return QStringLiteral("the time is not a date and time");
    case LineFault::Seconds: return QStringLiteral("the seconds are not a number of 0 or more");
    case LineFault::Value: {
        const LiveChannelInfo& c = kChannels[size_t(channel)];
        return QStringLiteral("the value of %1 is missing, not a number or out of range")
            .arg(ColumnTitle(c.name, c.unit));
    }
    case LineFault::FewerFields: return QStringLiteral("fewer fields than the header names");
    case LineFault::MoreFields: return QStringLiteral("more fields than the header names");
    case LineFault::None: break;
    }
    return QString();
}
} // namespace

const LiveChannelInfo& ChannelInfo(LiveChannel channel) { return kChannels[size_t(channel)]; }

LiveValues LiveValuesFromAnswer(const QByteArray& answer, std::optional<int> testOutput, int commErrors)
{
    // The dashboard's own texts in the C locale are the numbers shown, with a dot.
    const LiveTexts t = DecodeLiveData(answer, QLocale::c());
    const StatusLamps lamps = DecodeStatusWord(t.statusWord);
    LiveValues v;
    At(v, LiveChannel::InputVoltage) = t.inputVoltage.toDouble();
    At(v, LiveChannel::PumpRpm) = t.pumpRpm.toDouble();
    At(v, LiveChannel::DriverTemp) = t.driverTemp.toDouble();
    At(v, LiveChannel::InputLoad) = t.inputLoad.toDouble();
    At(v, LiveChannel::PumpOutput) = t.pumpOutput.toDouble();
    At(v, LiveChannel::CanRpm) = t.canRpm.toDouble();
    At(v, LiveChannel::CanInjTime) = t.canInjTime.toDouble();
    At(v, LiveChannel::EnablePin) = lamps.enablePin;
    At(v, LiveChannel::PumpOn) = lamps.pump;
    At(v, LiveChannel::Error) = lamps.error;
    At(v, LiveChannel::PowerInterrupted) = lamps.powerInterrupted;
    At(v, LiveChannel::TestOutput) = testOutput ? double(*testOutput) : std::numeric_limits<double>::quiet_NaN();
    At(v, LiveChannel::CommErrors) = commErrors;
    return v;
}

QString LiveLogHeader()
{
    QStringList titles{QStringLiteral("Time"), ColumnTitle(QStringLiteral("Seconds"), QStringLiteral("s"))};
    for (const LiveChannelInfo& c : kChannels)
        titles << ColumnTitle(c.name, c.unit);
    return titles.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString LiveLogLine(const LiveLogRow& row)
{
    QStringList fields{IsoTime(row.time), Seconds(row.elapsedMs)};
    for (int c = 0; c < kLiveChannelCount; ++c) {
        const double v = row.values[c];
        // QString::number ignores the locale: always a dot, never a group separator.
        fields << (std::isnan(v) ? QString() : QString::number(v, 'f', kChannels[c].decimals));
    }
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString LiveLogFileName(const QString& serialNumber, const QDateTime& start)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    // Long enough for any serial number; short enough for every file system.
    QString serial = serialNumber.trimmed().left(32);
    serial.replace(unsafe, QStringLiteral("_"));
    if (serial.isEmpty())
        serial = QStringLiteral("controller");
    return serial + QLatin1Char('_') + start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".csv");
}

LiveLogReader::LiveLogReader(std::function<void(const LiveLogRow&)> onRow) : onRow_(std::move(onRow)) {}

void LiveLogReader::feed(const char* data, qsizetype size)
{
    const char* p = data;
    const char* const end = data + size;
    while (p != end) {
        if (headerSeen() && !result_.isLog)
            return; // not a recording: the rest is not read
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = newline ? newline : end;
        if (tooLong_) {
            tooLong_ = !newline;
        } else if (partial_.isEmpty() && newline && newline - p <= kMaxLine) {
            line(p, newline); // whole in this piece: read where it lies
        } else if (partial_.size() + (stop - p) > kMaxLine) {
            // Far too long to be ours: counted once, the rest skipped.
            partial_.clear();
            overlong();
            tooLong_ = !newline;
        } else {
            partial_.append(p, stop - p);
            if (newline) {
                line(partial_.cbegin(), partial_.cend());
                partial_.clear();
            }
        }
        p = newline ? newline + 1 : end;
    }
}

void LiveLogReader::finish()
{
    if (!partial_.isEmpty() && !(headerSeen() && !result_.isLog))
        line(partial_.cbegin(), partial_.cend());
    partial_.clear();
    tooLong_ = false;
}

void LiveLogReader::overlong()
{
    if (++lineNumber_ > 1)
        bad(QStringLiteral("longer than any line of a recording"));
}

void LiveLogReader::bad(const QString& reason)
{
    if (result_.badLines.isEmpty())
        result_.firstBadReason = reason;
    result_.badLines << lineNumber_;
}

void LiveLogReader::line(const char* begin, const char* end)
{
    static const QByteArray header = LiveLogHeader().toUtf8().chopped(1);
    ++lineNumber_;
    while (end != begin && end[-1] == '\r')
        --end;
    if (lineNumber_ == 1) {
        if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) // a byte-order mark added by an editor
            begin += 3;
        result_.isLog = QByteArrayView(begin, end - begin) == header;
        return;
    }
    if (begin == end)
        return;
    int channel = 0;
    if (const LineFault fault = ParseLine(begin, end, row_, channel); fault == LineFault::None) {
        ++result_.rows;
        onRow_(row_);
    } else {
        bad(FaultText(fault, channel));
    }
}
