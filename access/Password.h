#pragma once
#include <QByteArray>
#include <QString>

// A password on the wire: the typed characters in upper case, one byte each,
// filled up to ten bytes with '0'.
QByteArray PasswordToBytes(const QString& text);
