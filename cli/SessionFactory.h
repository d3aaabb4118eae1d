// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controller session qtx-cli runs its commands on.
#include <QString>

#include <memory>

#include "cli/CliSession.h"

class Clock;
class ComPort;

// On the serial port `portName`, or on the built-in simulated dongle and
// controller when `simulate` is set.
std::unique_ptr<CliSession> CreateCliSession(Clock& clock, const QString& portName, bool simulate);
// On `port`, which the caller keeps.
std::unique_ptr<CliSession> CreateCliSession(Clock& clock, ComPort& port, const QString& portName);
