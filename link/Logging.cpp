// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Logging.h"

Q_LOGGING_CATEGORY(lcLink, "qtx.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTransfer, "qtx.transfer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccess, "qtx.access", QtInfoMsg)

QString LoggedBytes(const QByteArray& bytes)
{
    // 'p' or 'P', ten password bytes, checksum: the checksum would give the
    // password's sum away too.
    if (bytes.size() == 12 && (bytes[0] == 'p' || bytes[0] == 'P'))
        return QString::fromLatin1(bytes.left(1).toHex().toUpper()) + QStringLiteral(" <password>");
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString TagName(quint8 tag)
{
    return tag >= 0x80 ? QStringLiteral("0x%1").arg(tag, 2, 16, QLatin1Char('0')) : QString(QLatin1Char(char(tag)));
}
