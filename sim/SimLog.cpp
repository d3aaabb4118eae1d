// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimLog.h"

#include <QFile>

#include <cmath>

namespace sim {

QList<LoggedRequest> ParseSimLog(QByteArray text)
{
    text.truncate(text.lastIndexOf('\n') + 1);
    QList<LoggedRequest> out;
    for (const QByteArray& line : text.split('\n')) {
        const int a = line.indexOf(' ');
        if (a <= 0 || line.size() < a + 3)
            continue;
        LoggedRequest r;
        r.preciseMs = line.left(a).toDouble();
        r.ms = qint64(std::floor(r.preciseMs));
        r.parity = line[a + 1];
        r.hex = QString::fromLatin1(line.mid(a + 3));
        out << r;
    }
    return out;
}

QList<LoggedRequest> ReadSimLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ParseSimLog(f.readAll());
}

} // namespace sim
