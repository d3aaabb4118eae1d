// SPDX-License-Identifier: GPL-3.0-or-later
// sc.ini: any file as the display scale.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/ScaleFile.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFile file(data, size);
    const int ppi = ReadScaleFile(file.path());
    if (ppi < 96 || ppi > 250)
        std::abort();
    return 0;
}
