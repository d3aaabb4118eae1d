// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/LiveData.h"

#include <algorithm>

namespace {
qint64 pow10(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

int digitCount(qint64 v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// Unsigned word at offset, high byte first; missing bytes read as 0.
int wordAt(const QByteArray& bytes, int offset)
{
    auto byteAt = [&bytes](int i) { return i < bytes.size() ? int(quint8(bytes.at(i))) : 0; };
    return byteAt(offset) * 256 + byteAt(offset + 1);
}
} // namespace

QString FormatFixed(int scaled, int scale, int precision, int decimals, const QString& separator)
{
    // Worked on the exact decimal digits of the integer, so 12.35 V rounds to
    // 12.4 and not to whatever its nearest double happens to give.
    const qint64 value = std::max(scaled, 0);
    const int dropForPrecision = std::max(0, digitCount(value) - precision);
    const int drop = std::max(dropForPrecision, scale - decimals);
    const qint64 unit = pow10(drop);
    qint64 kept = (value + unit / 2) / unit; // value in units of 10^(drop - scale)
    // Express in units of 10^-decimals.
    const int shift = decimals - (scale - drop);
    kept *= pow10(shift); // shift >= 0 because drop >= scale - decimals
    const qint64 one = pow10(decimals);
    QString text = QString::number(kept / one);
    if (decimals > 0)
        text += separator + QStringLiteral("%1").arg(kept % one, decimals, 10, QLatin1Char('0'));
    return text;
}

LiveTexts DecodeLiveData(const QByteArray& response, const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    LiveTexts t;
    t.inputVoltage = FormatFixed(wordAt(response, 1), 2, 3, 1, separator);
    t.pumpRpm = QString::number(wordAt(response, 3));
    int temperature = wordAt(response, 5);
    if (temperature >= 32768)
        temperature -= 65536;
    t.driverTemp = QString::number(temperature);
    t.inputLoad = QString::number(wordAt(response, 7));
    t.pumpOutput = QString::number(wordAt(response, 9));
    t.canRpm = QString::number(wordAt(response, 11));
    t.canInjTime = FormatFixed(wordAt(response, 13), 3, 5, 3, separator);
    t.statusWord = wordAt(response, 15);
    return t;
}

StatusLamps DecodeStatusWord(int word)
{
    StatusLamps s;
    s.powerInterrupted = (word & 8) != 0;
    s.error = (word & 4) != 0;
    s.pump = (word & 2) != 0;
    s.enablePin = (word & 1) != 0;
    return s;
}
