#pragma once
// The controller session qtx-cli runs its commands on.
#include <QString>

#include <memory>

#include "cli/CliSession.h"

class Clock;

// On the serial port `port`, or on the built-in simulated dongle and
// controller when `simulate` is set. Null while this build has no session
// without a window.
std::unique_ptr<CliSession> CreateCliSession(Clock& clock, const QString& port, bool simulate);
