#include "live/LiveLog.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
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

QString Chomp(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<LiveLogRow> ParseLine(const QString& line)
{
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() != kColumns)
        return std::nullopt;
    LiveLogRow row;
    row.time = QDateTime::fromString(f[0], Qt::ISODateWithMs);
    bool ok = false;
    const double seconds = f[1].toDouble(&ok);
    if (!row.time.isValid() || !ok || seconds < 0)
        return std::nullopt;
    row.elapsedMs = std::llround(seconds * 1000);
    for (int c = 0; c < kLiveChannelCount; ++c) {
        const QString& text = f[kTimeColumns + c];
        if (text.isEmpty() && LiveChannel(c) == LiveChannel::TestOutput) {
            row.values[c] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        row.values[c] = text.toDouble(&ok); // C locale: a dot, whatever the user's
        if (!ok)
            return std::nullopt;
    }
    return row;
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

LiveLogReadResult ReadLiveLog(QIODevice& in, const std::function<void(const LiveLogRow&)>& onRow)
{
    LiveLogReadResult result;
    QByteArray first = in.readLine(kMaxLine);
    if (first.startsWith("\xEF\xBB\xBF")) // a byte-order mark added by an editor
        first.remove(0, 3);
    if (Chomp(first) + QLatin1Char('\n') != LiveLogHeader())
        return result;
    result.isLog = true;
    int number = 1;
    while (!in.atEnd()) {
        QByteArray line = in.readLine(kMaxLine);
        ++number;
        if (!line.endsWith('\n') && !in.atEnd()) {
            // Far too long: skip the rest of it.
            while (!in.atEnd() && !in.readLine(kMaxLine).endsWith('\n')) {
            }
            result.badLines << number;
            continue;
        }
        const QString text = Chomp(line);
        if (text.isEmpty())
            continue;
        if (const auto row = ParseLine(text)) {
            onRow(*row);
            ++result.rows;
        } else {
            result.badLines << number;
        }
    }
    return result;
}
