// SPDX-License-Identifier: GPL-3.0-or-later
// The CAN preset file: any text, split into rows and cells, every cell read
// as a whole number.
#include <cstddef>
#include <cstdint>

#include "settings/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QStringList& row : ParsePresetFile(bytes)) {
        for (const QString& cell : row)
            ParseWholeNumber(cell);
    }
    return 0;
}
