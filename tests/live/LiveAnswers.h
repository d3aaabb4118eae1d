// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Live-data answers built word by word, for the tests of decoding, recording
// and plotting.
#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

namespace live_answers {

struct Words {
    int voltage = 0, rpm = 0, temperature = 0, load = 0, output = 0, canRpm = 0, injTime = 0, status = 0;
};

// A complete 30-byte answer: 'D', eight words high byte first, 12 filler
// bytes, checksum.
inline QByteArray Answer(const Words& w)
{
    QByteArray r("D");
    for (int v : {w.voltage, w.rpm, w.temperature, w.load, w.output, w.canRpm, w.injTime, w.status})
        r.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
    r.append(QByteArray(12, char(0x5A)));
    quint8 sum = 0;
    for (char c : r)
        sum += quint8(c);
    r.append(char(sum));
    return r;
}

// 1 November 2026, 14:03:07.123 at UTC+01:00.
inline QDateTime StartTime() { return QDateTime(QDate(2026, 11, 1), QTime(14, 3, 7, 123), QTimeZone(3600)); }

} // namespace live_answers
