// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScaleFile.h"
#include "platform/Files.h"
#include "platform/UserFiles.h"

#include <cmath>
#include <optional>

namespace {
constexpr int kRecord = 4;

int parseScale(const std::optional<QByteArray>& b)
{
    if (!b || b->size() < kRecord)
        return 96;
    const int ppi = quint8(b->at(0)) | (quint8(b->at(1)) << 8);
    // The program writes 96 to 250 only; anything else is not a scale.
    return ppi >= 96 && ppi <= 250 ? ppi : 96;
}

QByteArray scaleRecord(int ppi)
{
    const char rec[kRecord] = {char(ppi & 0xFF), char((ppi >> 8) & 0xFF), 0, 0};
    return QByteArray(rec, kRecord);
}
} // namespace

int ReadScaleFile(const QString& path) { return parseScale(ReadRegularFile(path, kRecord)); }

bool WriteScaleFile(const QString& path, int ppi) { return WriteFileAtomically(path, scaleRecord(ppi)); }

int ReadScaleSetting(const UserFiles& files) { return parseScale(files.read(kScaleFileName, kRecord)); }

bool WriteScaleSetting(const UserFiles& files, int ppi) { return files.write(kScaleFileName, scaleRecord(ppi)); }

namespace {
// Round half to even, as the designed arithmetic does.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}
} // namespace

int DashboardFontPercent(int ppi, int monitorPpi)
{
    int a = roundEven(96.0 / ppi * 100.0);
    if (monitorPpi != 96)
        a = roundEven(a / (96.0 / monitorPpi));
    return a;
}
