// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LanguageIni.h"

#include <QtEndian>

#include "platform/Files.h"

std::optional<qint32> ReadLanguageCode(const QString& path)
{
    // Only the first record counts, whatever the file's size; a FIFO or a
    // device is refused rather than waited on.
    const std::optional<QByteArray> head = ReadRegularFile(path, 4);
    if (!head || head->size() < 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(head->constData());
}
