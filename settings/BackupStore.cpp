// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

#include "platform/Files.h"
#include "platform/UserFiles.h"
#include "settings/MapFile.h"

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString kExtension = QStringLiteral(".Qtx");
// Well within a file name's 255 bytes, with the time and extension added.
constexpr int kMaxSerialChars = 96;

QString encodeSerial(const QString& serialNumber)
{
    if (serialNumber.isEmpty())
        return QStringLiteral("%"); // alone it stands for none: a real serial's % is written %25
    QString out;
    for (const char c : serialNumber.toUtf8()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        const QString piece =
            plain ? QString(QLatin1Char(c)) : QStringLiteral("%%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
        if (out.size() + piece.size() > kMaxSerialChars)
            break;
        out += piece;
    }
    return out;
}

QString decodeSerial(const QString& encoded)
{
    if (encoded == QLatin1String("%"))
        return {};
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
}

// Serial part, time, and the count of a second backup in the same second.
const QRegularExpression& namePattern()
{
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z0-9%-]+)_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:_(\\d{1,6}))?\\.Qtx$"));
    return re;
}

struct Found {
    Backup backup;
    QString encodedSerial;
    QString time; // sorts as the time does
    int sameSecond;
};

// Newest written first; among files written in the same instant, by the time
// and count in their names.
bool newerFirst(const Found& a, const Found& b)
{
    return std::tie(a.backup.written, a.time, a.sameSecond, a.encodedSerial) >
           std::tie(b.backup.written, b.time, b.sameSecond, b.encodedSerial);
}
} // namespace

BackupStore::BackupStore(QString folder) : folder_(std::move(folder)) {}

QString BackupStore::DefaultFolder()
{
    return UserBaseFolder(UserBase::Data) + QStringLiteral("/qtx-tool/backups");
}

QString BackupStore::FileName(const QString& serialNumber, const QDateTime& taken, int sameSecond)
{
    const QString count = sameSecond > 1 ? QStringLiteral("_%1").arg(sameSecond) : QString();
    return encodeSerial(serialNumber) + QLatin1Char('_') + taken.toLocalTime().toString(kTimeFormat) + count +
           kExtension;
}

QString BackupStore::save(const QString& serialNumber, const QByteArray& identification, const SettingsWords& words,
                          const QDateTime& taken, QString* error, QStringList* removed)
{
    const QDir dir(folder_);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("Cannot make the folder %1").arg(QDir::toNativeSeparators(folder_));
        return {};
    }
    // Never over an earlier backup: a read-back may follow the backup taken
    // before the download within the same second.
    int sameSecond = 1;
    QString path;
    do {
        path = dir.filePath(FileName(serialNumber, taken, sameSecond++));
    } while (QFile::exists(path));
    if (!WriteFileAtomically(path, BuildMapFile(identification, words), error))
        return {};

    // The one just written stays whatever its time: it may be the only copy
    // of what the controller held before a download.
    std::vector<Backup> others = backupsOf(serialNumber);
    std::erase_if(others, [&path](const Backup& b) { return b.path == path; });
    for (size_t i = kKeptPerController - 1; i < others.size(); ++i) {
        if (QFile::remove(others[i].path) && removed)
            *removed << others[i].path;
    }
    return path;
}

bool BackupStore::newestHolds(const QString& serialNumber, const QByteArray& identification,
                              const SettingsWords& words) const
{
    const std::vector<Backup> kept = backupsOf(serialNumber);
    if (kept.empty())
        return false;
    const QByteArray expected = BuildMapFile(identification, words);
    return ReadRegularFile(kept.front().path, expected.size() + 1) == expected;
}

std::vector<Backup> BackupStore::backups() const { return list(nullptr); }

std::vector<Backup> BackupStore::backupsOf(const QString& serialNumber) const { return list(&serialNumber); }

std::vector<Backup> BackupStore::list(const QString* serialNumber) const
{
    const QString wanted = serialNumber ? encodeSerial(*serialNumber) : QString();
    std::vector<Found> found;
    const QDir dir(folder_);
    for (const QFileInfo& file : dir.entryInfoList({QLatin1Char('*') + kExtension}, QDir::Files)) {
        const QRegularExpressionMatch m = namePattern().match(file.fileName());
        if (!m.hasMatch() || (serialNumber && m.captured(1) != wanted))
            continue;
        const QDateTime taken = QDateTime::fromString(m.captured(2), kTimeFormat);
        if (!taken.isValid())
            continue;
        const int sameSecond = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        found.push_back({{file.filePath(), decodeSerial(m.captured(1)), taken, file.lastModified()},
                         m.captured(1),
                         m.captured(2),
                         sameSecond});
    }
    std::sort(found.begin(), found.end(), newerFirst);
    std::vector<Backup> out;
    for (Found& f : found)
        out.push_back(std::move(f.backup));
    return out;
}
