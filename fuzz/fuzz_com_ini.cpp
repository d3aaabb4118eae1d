// SPDX-License-Identifier: GPL-3.0-or-later
// com.ini: any bytes as the port file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "link/ComIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ComIniRead r = ParseComIni(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // A record holds at most 20 characters, and record 1 needs record 0.
    if (r.name.size() > 20 || (r.ok && !r.nameRead) || (!r.nameRead && !r.name.isEmpty()))
        std::abort();
    return 0;
}
