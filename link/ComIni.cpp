// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ComIni.h"
#include "platform/UserFiles.h"

namespace {
constexpr int kRecord = 21;

QByteArray record(const QByteArray& text)
{
    const QByteArray cut = text.left(20);
    QByteArray r(kRecord, '\0');
    r[0] = char(cut.size());
    for (int i = 0; i < cut.size(); ++i)
        r[1 + i] = cut[i];
    return r;
}
} // namespace

QByteArray BuildComIni(const QString& portName)
{
    return record(portName.toLatin1()) + record("Fast");
}

ComIniRead ParseComIni(const QByteArray& bytes)
{
    ComIniRead out;
    if (bytes.size() < kRecord)
        return out;
    const int n = qMin(20, int(quint8(bytes[0])));
    out.name = QString::fromLatin1(bytes.mid(1, n));
    out.nameRead = true;
    out.ok = bytes.size() >= 2 * kRecord;
    return out;
}

ComIniRead ReadComIni(const UserFiles& files)
{
    const std::optional<QByteArray> bytes = files.read(kComIniName, kComIniBytes);
    return bytes ? ParseComIni(*bytes) : ComIniRead{};
}

bool WriteComIni(const UserFiles& files, const QString& portName, QString* error)
{
    return files.write(kComIniName, BuildComIni(portName), error);
}
