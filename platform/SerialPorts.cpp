#include "platform/SerialPorts.h"

#include <QSerialPortInfo>
#include <algorithm>

QStringList SerialPortCandidates()
{
#ifdef Q_OS_WIN
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("COM%1").arg(i);
    return names;
#else
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::stable_sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.hasVendorIdentifier() && !b.hasVendorIdentifier();
    });
    QStringList names;
    for (const QSerialPortInfo& p : ports)
        names << p.portName();
    return names;
#endif
}

QString SerialPortReport()
{
    QStringList lines;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
        QString line = p.portName();
        if (!p.description().isEmpty())
            line += QStringLiteral("  ") + p.description();
        if (!p.manufacturer().isEmpty())
            line += QStringLiteral("  (") + p.manufacturer() + QLatin1Char(')');
        if (!p.serialNumber().isEmpty())
            line += QStringLiteral("  serial ") + p.serialNumber();
        if (p.hasVendorIdentifier() && p.hasProductIdentifier())
            line += QStringLiteral("  USB %1:%2")
                        .arg(p.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                        .arg(p.productIdentifier(), 4, 16, QLatin1Char('0'));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
