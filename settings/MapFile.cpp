// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MapFile.h"

#include "settings/SettingsImage.h"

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
