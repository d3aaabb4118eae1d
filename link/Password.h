// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

// Whether the field may hold `text`: printable ASCII (space to '~') only, so
// that every character is one byte on the wire and two different passwords
// never become the same bytes.
bool IsPasswordText(const QString& text);

// A password on the wire: the typed characters in upper case, one byte each,
// filled up to ten bytes with '0'.
QByteArray PasswordToBytes(const QString& text);
