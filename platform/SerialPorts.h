#pragma once
// The serial ports the system reports, for the port list and the port search.
#include <QString>
#include <QStringList>

// Port names as the serial port backend accepts them (ttyUSB0, COM3 …), USB
// adapters first. A Windows build offers COM1 to COM10, in that order.
QStringList SerialPortCandidates();
// A readable account of each port: name, USB description, maker, serial
// number and vendor/product ids.
QString SerialPortReport();
