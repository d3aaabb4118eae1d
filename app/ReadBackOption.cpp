#include "app/ReadBackOption.h"

#include "platform/UserFiles.h"

#include <QList>

namespace {
const QByteArray kKey = QByteArrayLiteral("ReadBackAfterDownload");
// A hand-edited file of any size is read only this far.
constexpr qint64 kMaxOptionsBytes = 64 * 1024;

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

bool WriteReadBackOption(const UserFiles& files, bool on)
{
    const QByteArray old = files.read(kOptionsFileName, kMaxOptionsBytes).value_or(QByteArray());
    return files.write(kOptionsFileName, WithReadBackOption(old, on));
}
