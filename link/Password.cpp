// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Password.h"

#include <algorithm>

bool IsPasswordText(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

QByteArray PasswordToBytes(const QString& text)
{
    QByteArray out = text.toUpper().toLatin1().left(10);
    while (out.size() < 10)
        out.append('0');
    return out;
}
