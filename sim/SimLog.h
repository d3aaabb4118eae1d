// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qtx-sim's request log: one line per complete request,
// "<ms since start> <S|M> <hex bytes>", the time to the microsecond. The
// simulator writes it; the end-to-end tests and the benchmarks read it.
#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

struct LoggedRequest {
    qint64 ms = 0;        // simulator's clock, whole milliseconds
    double preciseMs = 0; // the same with its fraction
    char parity = 'S';    // 'S' Space (dongle), 'M' Mark (controller)
    QString hex;          // "5A 00 00 00 10 6A"
};

// The complete lines of a log as written so far; a line still being written
// is not a request yet.
QList<LoggedRequest> ParseSimLog(QByteArray text);
// Reads the log file; empty when it cannot be read.
QList<LoggedRequest> ReadSimLog(const QString& path);

} // namespace sim
