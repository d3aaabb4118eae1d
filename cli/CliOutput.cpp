// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOutput.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "cli/CliCommandLine.h"
#include "live/LiveData.h"
#include "live/LiveLog.h"

// Lists each restriction set in the unpacked access word, in table order, joined by commas. For
// example, dashboardOnly with ecuReadonly gives "Display dashboard only, ECU settings Readonly".
// No flag set reads as full access.
QString AccessLevelWords(const AccessLevels& l)
{
    const struct {
        bool set;
        const char* caption;
    } levels[] = {
        {l.noAccess, "No Access to ECU"},
        {l.dashboardOnly, "Display dashboard only"},
        {l.ecuReadonly, "ECU settings Readonly"},
        {l.diagnosticsResetable, "Motor + system diagnostics resetable"},
        {l.diagnosticsVisible, "Motor + system diagnostics visible"},
    };
    QStringList set;
    for (const auto& level : levels) {
        if (level.set)
            set << QString::fromLatin1(level.caption);
    }
    return set.isEmpty() ? QStringLiteral("none (full access)") : set.join(QStringLiteral(", "));
}

// Makes identification bytes printable. Each byte below 0x20, and 0x7F, becomes a two-digit \x
// escape, e.g. 0x0A gives "\x0a". Every other byte, including 0x80 to 0xFF, becomes the Latin-1
// character of the same code.
QString DeviceText(const QByteArray& bytes)
{
    QString text;
    for (char c : bytes) {
        const uchar u = uchar(c);
        if (u < 0x20 || u == 0x7F)
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            text += QChar(u);
    }
    return text;
}

// The first arg call fills %1 to %4 with strings. The raw access word is an integer, so it goes
// into %5 through a second arg call, as a decimal number.
QString InfoText(const ControllerInfo& info)
{
    return QStringLiteral("Dongle:        %1\n"
                          "Controller:    %2\n"
                          "Serial number: %3\n"
                          "Access level:  %4 (access word %5)\n")
        .arg(DeviceText(info.dongleId), DeviceText(info.controllerId), DeviceText(info.serialNumber),
             AccessLevelWords(UnpackAccessWord(info.accessWord)))
        .arg(info.accessWord);
}

// One line per live answer: the timestamp, seven "name value unit" fields, the lit lamps, and the
// power warning only when that flag is set, all joined by " | ".
QString WatchLine(const QDateTime& time, const QByteArray& answer)
{
    // The dashboard's own texts; in the C locale they have a dot.
    const LiveTexts t = DecodeLiveData(answer, QLocale::c());
    // `shown` and `channels` are parallel: index i of one belongs to index i of the other, and the
    // loop bound 7 is their length.
    const QString shown[] = {t.inputVoltage, t.pumpRpm, t.driverTemp, t.inputLoad,
                             t.pumpOutput, t.canRpm, t.canInjTime};
    const LiveChannel channels[] = {LiveChannel::InputVoltage, LiveChannel::PumpRpm,    LiveChannel::DriverTemp,
                                    LiveChannel::InputLoad,    LiveChannel::PumpOutput, LiveChannel::CanRpm,
                                    LiveChannel::CanInjTime};
    // Local time with its offset, so a line is unambiguous across a change
    // to or from summer time.
    QStringList fields{time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs)};
    for (int i = 0; i < 7; ++i) {
        const LiveChannelInfo& c = ChannelInfo(channels[i]);
        fields << c.name + QLatin1Char(' ') + shown[i] + QLatin1Char(' ') + c.unit;
    }
    // Only the status word's lamp and power flags reach the line, named in a fixed order.
    const StatusLamps lamps = DecodeStatusWord(t.statusWord);
    QStringList lit;
    if (lamps.enablePin)
        lit << QStringLiteral("Enable pin");
    if (lamps.pump)
        lit << QStringLiteral("Pump");
    if (lamps.error)
        lit << QStringLiteral("Error");
    fields << QStringLiteral("lamps: ") + (lit.isEmpty() ? QStringLiteral("none") : lit.join(QStringLiteral(", ")));
    if (lamps.powerInterrupted)
        fields << QStringLiteral("Power to the System was interruped !!!");
    return fields.join(QStringLiteral(" | ")) + QLatin1Char('\n');
}

// The object is written as text on one line, so each value keeps the dashboard's digits instead of
// being re-formatted as a double. commErrors is written as given.
QString WatchJson(const QDateTime& time, const QByteArray& answer, int commErrors)
{
    // The dashboard's texts in the C locale are JSON numbers as they stand,
    // so a value keeps the decimals the dashboard shows ("2.100").
    const LiveTexts t = DecodeLiveData(answer, QLocale::c());
    const struct {
        const char* key;
        LiveChannel channel;
        const QString& shown;
    } values[] = {
        {"input_voltage", LiveChannel::InputVoltage, t.inputVoltage},
        {"pump_rpm", LiveChannel::PumpRpm, t.pumpRpm},
        {"driver_temp", LiveChannel::DriverTemp, t.driverTemp},
        {"input_load", LiveChannel::InputLoad, t.inputLoad},
        {"pump_output", LiveChannel::PumpOutput, t.pumpOutput},
        {"can_rpm", LiveChannel::CanRpm, t.canRpm},
        {"can_inj_time", LiveChannel::CanInjTime, t.canInjTime},
    };
    // The backslash is escaped before the quote, so the backslash added for a quote is not
    // doubled.
    auto quoted = [](const QString& text) {
        return QLatin1Char('"') + QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                      .replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
    };
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList fields{QStringLiteral("\"time\":") +
                       quoted(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs))};
    // Anything else (no text the dashboard shows) would spoil the line.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    // A shown value enters the JSON unquoted only when it is a plain decimal. "2.100" and "-5"
    // pass, while "", "--", "1e3" and "01" become null.
    for (const auto& v : values)
        fields << QStringLiteral("\"%1\":{\"value\":%2,\"unit\":%3}")
                      .arg(QLatin1String(v.key), number.match(v.shown).hasMatch() ? v.shown : QStringLiteral("null"),
                           quoted(ChannelInfo(v.channel).unit));
    const StatusLamps lamps = DecodeStatusWord(t.statusWord);
    fields << QStringLiteral("\"lamps\":{\"enable_pin\":%1,\"pump\":%2,\"error\":%3}")
                  .arg(flag(lamps.enablePin), flag(lamps.pump), flag(lamps.error))
           << QStringLiteral("\"power_interrupted\":") + flag(lamps.powerInterrupted)
           << QStringLiteral("\"comm_errors\":%1").arg(commErrors);
    return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QStringLiteral("}\n");
}

// `ports` is taken by value, so the sort reorders a copy.
QString PortsText(QList<SerialPortEntry> ports)
{
    if (ports.isEmpty())
        return QStringLiteral("No serial ports found\n");
    // The comparator ranks a port with a USB id before one without. stable_sort keeps the given
    // order within each group.
    std::stable_sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        return !a.usbId.isEmpty() && b.usbId.isEmpty();
    });
    QList<QStringList> rows{{QStringLiteral("Port"), QStringLiteral("Device"), QStringLiteral("Description"),
                             QStringLiteral("Manufacturer"), QStringLiteral("Serial number"),
                             QStringLiteral("USB id")}};
    for (const SerialPortEntry& p : ports) {
        QStringList row{p.name, p.location, p.description, p.manufacturer, p.serialNumber, p.usbId};
        // Blank or whitespace-only cells become "-", so a row never shows an empty column.
        for (QString& cell : row) {
            if (cell.trimmed().isEmpty())
                cell = QStringLiteral("-");
        }
        rows << row;
    }
    // Each column's width is the longest cell, header included. Every cell is padded to that width
    // plus two spaces, and the trailing padding is trimmed from each line.
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList& row : rows) {
        for (int c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], int(row[c].size()));
    }
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        for (int c = 0; c < row.size(); ++c)
            line += row[c].leftJustified(widths[c] + 2);
        text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

// Each non-empty line of a message is trimmed. The first gets "qtx-cli: " and the rest get nine
// spaces, so they line up under it. The pattern treats \n, \r\n, \r and runs such as \r\r\n as one
// break: "Port busy.\r\n\r\nTry again" gives "qtx-cli: Port busy.", then "Try again" indented by
// nine spaces.
QString ErrorText(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r*\\n\\r?|\\r"));
    const QString prefix = kCliName + QStringLiteral(": ");
    QStringList lines = text.split(lineBreak);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return prefix + lines.join(QLatin1Char('\n') + QString(prefix.size(), QLatin1Char(' '))) + QLatin1Char('\n');
}
