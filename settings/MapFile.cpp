#include "settings/MapFile.h"

#include "settings/SettingsImage.h"

#include <QSaveFile>

namespace {
constexpr int kFirstSettingsRecord = 6;

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

void putRecord(QByteArray& file, int record, int value)
{
    const int w = ((value % 65536) + 65536) % 65536;
    file[2 * record] = char(w & 0xFF);
    file[2 * record + 1] = char(w >> 8);
}
} // namespace

QByteArray BuildMapFile(const QByteArray& identification, const std::array<int, 32>& words)
{
    QByteArray file(kMapFileSize, '\0');
    const QByteArray header = identification.left(kMapFileHeaderChars);
    for (int i = 0; i < kMapFileHeaderChars / 2; ++i) {
        const int high = 2 * i < header.size() ? quint8(header.at(2 * i)) : 0;
        const int low = 2 * i + 1 < header.size() ? quint8(header.at(2 * i + 1)) : 0;
        putRecord(file, i, high * 256 + low);
    }
    for (int n = 0; n < int(words.size()); ++n)
        putRecord(file, kFirstSettingsRecord + n, words[n]);
    return file; // the filler records stay 0
}

QByteArray MapFileIdentification(const QByteArray& fileBytes, bool* ok)
{
    if (fileBytes.size() < kMapFileHeaderChars) {
        setOk(ok, false);
        return {};
    }
    QByteArray text;
    for (int i = 0; i < kMapFileHeaderChars / 2; ++i)
        text.append(fileBytes.at(2 * i + 1)).append(fileBytes.at(2 * i));
    const int end = text.indexOf('\0');
    setOk(ok, true);
    return end < 0 ? text : text.left(end);
}

QByteArray MapFilePage(const QByteArray& fileBytes, int page, bool* ok)
{
    const int words = PageWordCount(page);
    const int first = kFirstSettingsRecord + PageFirstWord(page);
    if (words == 0 || fileBytes.size() < 2 * (first + words)) {
        setOk(ok, false);
        return {};
    }
    QByteArray bytes;
    for (int r = first; r < first + words; ++r)
        bytes.append(fileBytes.at(2 * r + 1)).append(fileBytes.at(2 * r));
    setOk(ok, true);
    return bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Never fall back to writing the target in place: that is what could
    // leave a half-written map file.
    file.setDirectWriteFallback(false);
    // Unbuffered, because a buffered QSaveFile takes a short write (full disk,
    // file size limit) for success and commits the truncated file; written
    // directly, every short write shows in the count.
    bool done = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    qint64 offset = 0;
    while (done && offset < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + offset, bytes.size() - offset);
        done = n > 0;
        offset += n;
    }
    if (done)
        done = file.commit();
    if (!done) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("Could not write all of %1").arg(path);
        file.cancelWriting(); // removes the temporary file if one was made
    }
    return done;
}
