// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports the system reports, for the port list, the port search and
// the list of ports shown in place of the Windows device manager.
#include <QList>
#include <QString>
#include <QStringList>

// Port names as the serial port backend accepts them (ttyUSB0, COM3 …), USB
// adapters first. A Windows build offers COM1 to COM10, in that order.
QStringList SerialPortCandidates();

// What the system knows of one port; empty where it knows nothing.
struct SerialPortEntry {
    QString name;         // ttyUSB0
    QString location;     // /dev/ttyUSB0
    QString description;  // the USB product text
    QString manufacturer;
    QString serialNumber;
    QString usbId;        // vendor:product in hex, "0403:6001"
};
QList<SerialPortEntry> SerialPortDetails();

// The port to use when nothing names one (no com.ini, no -1 .. -9): the
// first USB serial adapter of `ports` (the system's order), as COM1 never
// exists on Linux; "COM1" where there is none, and always on Windows.
QString DefaultPortName(const QList<SerialPortEntry>& ports);
