// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SerialPorts.h"

#include <QSerialPortInfo>
#include <algorithm>

QStringList SerialPortCandidates()
{
#ifdef Q_OS_WIN
    // On Windows the list is fixed at COM1 to COM10, whether or not those ports exist.
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("COM%1").arg(i);
    return names;
#else
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // Ports with a USB vendor id move ahead of the rest; the stable sort keeps the system's order
    // within each group.
    std::stable_sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.hasVendorIdentifier() && !b.hasVendorIdentifier();
    });
    QStringList names;
    for (const QSerialPortInfo& p : ports)
        names << p.portName();
    return names;
#endif
}

QList<SerialPortEntry> SerialPortDetails()
{
    QList<SerialPortEntry> out;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
        SerialPortEntry e{p.portName(), p.systemLocation(), p.description(), p.manufacturer(), p.serialNumber(), {}};
        // Each id is four lowercase hex digits; for example, vendor 0x403 and product 0x6001 give
        // "0403:6001". Ports lacking either id keep usbId empty.
        if (p.hasVendorIdentifier() && p.hasProductIdentifier())
            e.usbId = QStringLiteral("%1:%2")
                          .arg(p.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                          .arg(p.productIdentifier(), 4, 16, QLatin1Char('0'));
        out << e;
    }
    return out;
}

QString DefaultPortName(const QList<SerialPortEntry>& ports)
{
#ifndef Q_OS_WIN
    // The first port with a USB id wins; with none, and always on Windows, the name is COM1.
    for (const SerialPortEntry& p : ports) {
        if (!p.usbId.isEmpty())
            return p.name;
    }
#else
    Q_UNUSED(ports);
#endif
    return QStringLiteral("COM1");
}
