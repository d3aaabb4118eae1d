// SPDX-License-Identifier: GPL-3.0-or-later
// Language.ini: any file as the help language.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/LanguageIni.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFile file(data, size);
    const std::optional<qint32> code = ReadLanguageCode(file.path());
    if (code.has_value() != (size >= 4))
        std::abort();
    return 0;
}
