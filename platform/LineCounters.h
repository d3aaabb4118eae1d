// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line events from a serial driver's error counters. Qt's serial port reports
// no break or line error; on Linux the driver counts them (the TIOCGICOUNT
// ioctl) and an increase since the last look is an event.
#include <optional>

struct LineCounters {
    int breaks = 0;
    int frame = 0;
    int parity = 0;
    int overrun = 0;    // the UART's own receive overrun
    int bufOverrun = 0; // the driver's buffer overrun
};

struct LineEvents {
    bool lineBreak = false; // "Comm error break 0"
    bool lineError = false; // framing, parity, overrun: "Comm error break 1"
};

// What happened between two readings. A counter that went down was reset
// (the device was replugged): no event from it.
LineEvents CompareLineCounters(const LineCounters& before, const LineCounters& now);

// The counters of an open serial device; none where the platform or the
// device has none (a pseudo-terminal has none).
std::optional<LineCounters> ReadLineCounters(int fd);
