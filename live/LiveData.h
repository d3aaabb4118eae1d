// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoding of the live-data answer into the dashboard's texts, and of its
// status word into the lamps. Pure functions.
#include <QByteArray>
#include <QLocale>
#include <QString>

struct LiveTexts {
    QString inputVoltage; // one decimal, e.g. "12.3"
    QString pumpRpm;
    QString driverTemp;   // signed
    QString inputLoad;
    QString pumpOutput;
    QString canRpm;
    QString canInjTime;   // three decimals, e.g. "1.500"
    int statusWord = 0;
};

struct StatusLamps {
    bool powerInterrupted = false; // bit 3
    bool error = false;            // bit 2
    bool pump = false;             // bit 1
    bool enablePin = false;        // bit 0
};

// `response` is the whole answer starting with 'D' (30 bytes or more). The two
// fixed-point texts use the locale's decimal separator; no text has thousands
// separators. Bytes missing from a short answer read as 0.
LiveTexts DecodeLiveData(const QByteArray& response, const QLocale& locale);

// Bits 0..3; the others are ignored.
StatusLamps DecodeStatusWord(int word);

// `scaled` / 10^scale rounded (halves up) to at most `precision` significant
// digits and at most `decimals` decimals, written with exactly `decimals`
// decimals and `separator` between the parts. For non-negative values.
QString FormatFixed(int scaled, int scale, int precision, int decimals, const QString& separator);
