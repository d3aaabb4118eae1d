#include "app/LanguageIni.h"

#include <QFile>
#include <QtEndian>

std::optional<qint32> ReadLanguageCode(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first record counts, whatever the file's size.
    const QByteArray head = f.read(4);
    if (head.size() < 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(head.constData());
}
