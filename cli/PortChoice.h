// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which serial port qtx-cli opens: --port when given, else the port qtx-tool
// saved in com.ini (the same file, read the same way), else the first USB
// serial adapter, as a first run of the window would take it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// --ports-from: the ports a file names, one a line, in order; blank lines
// and comments (from '#' to the end of the line) are skipped, as are the
// spaces around a name.
QStringList ParsePortsFile(const QByteArray& bytes);

// Why ports given for one command cannot all be used (the same port twice;
// read with several ports: two whose map files would have the same name,
// see PortFileName), or empty. `readFile`: read's map file, else empty.
QString PortsProblem(const QStringList& ports, const QString& readFile = QString());

// read on several ports: the map file of the controller on `port`, with the
// port's own name inserted before the file's suffix, "day.Qtx" on
// /dev/ttyUSB0 "day_ttyUSB0.Qtx". The port's name comes from the user or a
// file: only letters, digits, '.', '-' and '_' of its last part are taken,
// others become '_', so it can never name another folder.
QString PortFileName(const QString& file, const QString& port);
