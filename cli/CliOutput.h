// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What qtx-cli prints, as pure functions: the answer of each command and its
// messages, in the window's words where the window has words for it.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "access/AccessWord.h"
#include "cli/CliSession.h"
#include "platform/SerialPorts.h"

// The levels that are set, by the captions of the window's check boxes in
// the window's order, "No Access to ECU" first; none set reads "none (full
// access)".
QString AccessLevelWords(const AccessLevels& levels);

// info: one "Name: value" line each for the dongle, the controller, the
// serial number and the access level.
QString InfoText(const ControllerInfo& info);

// watch: one line per accepted answer: the time (ISO 8601, local with its
// offset, milliseconds), every dashboard value as the dashboard shows it
// with its unit (a dot as decimal separator whatever the locale), the lamps
// that are lit, and the power-interruption warning when the controller
// reports it.
QString WatchLine(const QDateTime& time, const QByteArray& answer);

// watch --format json: the same answer as one JSON object and "\n": "time"
// as above, each dashboard value as {"value": number, "unit": text} under
// its name in snake case ("input_voltage"), "lamps" with "enable_pin",
// "pump" and "error" as booleans, "power_interrupted", and "comm_errors",
// the errors in a row before this answer.
QString WatchJson(const QDateTime& time, const QByteArray& answer, int commErrors);

// ports: a table with the columns of the window's list of serial ports, USB
// adapters first, or "No serial ports found".
QString PortsText(QList<SerialPortEntry> ports);

// A message for standard error: "qtx-cli: " and the text, whose lines (the
// window's "\r\r\n", "\n\r", "\r\n" or "\n") are set under the first one.
QString ErrorText(const QString& text);

// Text from the device: Latin-1, control characters as \xNN.
QString DeviceText(const QByteArray& bytes);
