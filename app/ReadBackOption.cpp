// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReadBackOption.h"

#include "platform/Files.h"
#include "platform/UserFiles.h"

#include <QFileInfo>
#include <QList>

namespace {
const QByteArray kKey = QByteArrayLiteral("ReadBackAfterDownload");
// A hand-edited file is read only this far; a larger one is never rewritten,
// as its end would be lost.
constexpr qint64 kMaxOptionsBytes = 1024 * 1024;

// "key = value", spaces allowed around both.
bool isOption(const QByteArray& line) { return line.left(line.indexOf('=')).trimmed() == kKey && line.contains('='); }
} // namespace

bool ReadBackOptionIn(const QByteArray& optionsFile)
{
    for (const QByteArray& line : optionsFile.split('\n')) {
        if (isOption(line))
            return line.mid(line.indexOf('=') + 1).trimmed() != "0";
    }
    return true;
}

QByteArray WithReadBackOption(const QByteArray& optionsFile, bool on)
{
    const QByteArray setting = kKey + (on ? "=1" : "=0");
    QList<QByteArray> lines = optionsFile.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool replaced = false;
    for (QByteArray& line : lines) {
        if (isOption(line)) {
            line = setting;
            replaced = true;
        }
    }
    if (!replaced)
        lines << setting;
    return lines.join('\n') + '\n';
}

bool ReadReadBackOption(const UserFiles& files)
{
    return ReadBackOptionIn(files.read(kOptionsFileName, kMaxOptionsBytes).value_or(QByteArray()));
}

bool WriteReadBackOption(const UserFiles& files, bool on, QString* error)
{
    // Every other line is kept, so a file that cannot be read whole is left
    // as it is rather than replaced by this one line.
    const QString path = files.readPath(kOptionsFileName);
    QByteArray old;
    if (QFileInfo::exists(path)) {
        const std::optional<QByteArray> read = ReadRegularFile(path, kMaxOptionsBytes + 1);
        if (!read || read->size() > kMaxOptionsBytes) {
            if (error)
                *error = read ? QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxOptionsBytes)
                              : QStringLiteral("%1 cannot be read").arg(path);
            return false;
        }
        old = *read;
    }
    return files.write(kOptionsFileName, WithReadBackOption(old, on), error);
}
