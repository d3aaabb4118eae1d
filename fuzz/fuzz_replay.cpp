// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings for qtx-sim --replay: any bytes are read without harm; a file
// that is taken has rows, every moment of a pass answers with one of them,
// and a pass played once ends where it says.
#include <QBuffer>
#include <cstddef>
#include <cstdint>

#include "sim/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    QString error;
    std::optional<sim::Replay> replay = sim::Replay::read(buffer, &error);
    if (replay.has_value() == !error.isEmpty())
        __builtin_trap();
    if (!replay)
        return 0;
    const qint64 length = replay->lengthMs();
    if (replay->rows() < 1 || length <= 0)
        __builtin_trap();
    for (const qint64 t : {qint64(0), length / 2, length - 1, length, 3 * length + 1}) {
        if (!replay->at(t))
            __builtin_trap();
    }
    replay->once = true;
    if (!replay->at(length - 1) || replay->at(length))
        __builtin_trap();
    return 0;
}
