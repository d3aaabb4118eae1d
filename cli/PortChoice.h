// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which serial port qtx-cli opens: --port when given, else the port qtx-tool
// saved in com.ini (the same file, read the same way), else the first USB
// serial adapter, as a first run of the window would take it.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "platform/SerialPorts.h"

struct PortChoice {
    QString name; // empty: no port to take
    // How it was chosen, for a line on standard error; empty for --port and com.ini.
    QString note;
};

// `readComIni` gives the file's contents, or none when it cannot be read;
// `listPorts` asks the system for its ports. Each is asked only when what
// comes before names no port: the command's start stays short.
PortChoice ChoosePort(const QString& portOption, const std::function<std::optional<QByteArray>()>& readComIni,
                      const std::function<QList<SerialPortEntry>()>& listPorts);
