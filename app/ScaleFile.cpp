#include "app/ScaleFile.h"
#include "platform/Files.h"

#include <QFile>

#include <cmath>

int ReadScaleFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 96;
    const QByteArray b = f.read(4);
    if (b.size() < 4)
        return 96;
    const int ppi = quint8(b[0]) | (quint8(b[1]) << 8);
    // The program writes 96 to 250 only; anything else is not a scale.
    return ppi >= 96 && ppi <= 250 ? ppi : 96;
}

bool WriteScaleFile(const QString& path, int ppi)
{
    const char rec[4] = {char(ppi & 0xFF), char((ppi >> 8) & 0xFF), 0, 0};
    return WriteFileAtomically(path, QByteArray(rec, 4));
}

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
