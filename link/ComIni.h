// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// com.ini: two 21-byte records, each a length byte (0..20) followed by 20
// characters: the port name, then the string "Fast".
#include <QByteArray>
#include <QString>

class UserFiles;

inline const QString kComIniName = QStringLiteral("com.ini");
// Both records; a longer file is not read further.
constexpr int kComIniBytes = 42;

QByteArray BuildComIni(const QString& portName);
// The port name of record 0; ok is false when the file is shorter than both
// records (record 0 may still have been read: see `name`).
struct ComIniRead {
    bool nameRead = false; // record 0 was complete
    bool ok = false;       // both records were complete
    QString name;
};
ComIniRead ParseComIni(const QByteArray& bytes);

// com.ini among the user's files: beside the program, or in the user's
// configuration folder where the program's folder cannot be written.
ComIniRead ReadComIni(const UserFiles& files);
bool WriteComIni(const UserFiles& files, const QString& portName, QString* error = nullptr);
