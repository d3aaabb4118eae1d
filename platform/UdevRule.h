// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A udev rule that lets the desktop's user (and the dialout group) use one
// USB serial adapter, without joining dialout: the adapter's vendor, product
// and serial number are read from sysfs, from the device number of its node.
#include <QString>

#include <optional>

struct UsbAdapter {
    QString vendorId;  // "0403", four hex digits
    QString productId; // "6001"
    QString serial;    // empty where the adapter has none
    QString manufacturer, product;
};

// The node a port name stands for: ttyUSB0 is /dev/ttyUSB0, a path is itself.
QString PortDevicePath(const QString& portName);

// The USB device behind the character device `devicePath`, found through
// `sysfsRoot` (/sys) by its device number; none, with `why`, when the node
// is missing or no USB device lies behind it.
std::optional<UsbAdapter> UsbAdapterOf(const QString& devicePath, const QString& sysfsRoot, QString* why);

// The rules file's text for `adapter`, found on `devicePath`.
QString UdevRuleText(const UsbAdapter& adapter, const QString& devicePath);

inline const QString kUdevRulePath = QStringLiteral("/etc/udev/rules.d/70-qtx-dongle.rules");
