// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LineCounters.h"

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

LineEvents CompareLineCounters(const LineCounters& before, const LineCounters& now)
{
    // Strictly greater: an unchanged counter, or one that went down after a reset, gives no event.
    auto rose = [](int a, int b) { return b > a; };
    LineEvents e;
    e.lineBreak = rose(before.breaks, now.breaks);
    // A rise in any of the four error counters counts as one line error, kept apart from breaks.
    e.lineError = rose(before.frame, now.frame) || rose(before.parity, now.parity) ||
                  rose(before.overrun, now.overrun) || rose(before.bufOverrun, now.bufOverrun);
    return e;
}

std::optional<LineCounters> ReadLineCounters(int fd)
{
#if defined(__linux__) && defined(TIOCGICOUNT)
    serial_icounter_struct c{};
    // A closed descriptor, or a device whose driver has no counters (the ioctl fails), gives none.
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &c) != 0)
        return std::nullopt;
    return LineCounters{c.brk, c.frame, c.parity, c.overrun, c.buf_overrun};
#else
    (void)fd;
    return std::nullopt;
#endif
}
