// SPDX-License-Identifier: GPL-3.0-or-later
// Map files (*.Qtx): the identification and the four settings pages of any
// file, parsed into settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "settings/MapFile.h"
#include "settings/SettingsImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool ok = false;
    const QByteArray id = MapFileIdentification(bytes, &ok);
    if (id.size() > kMapFileHeaderChars || (!ok && !id.isEmpty()))
        std::abort();
    for (int page = 0; page <= 5; ++page) {
        const QByteArray p = MapFilePage(bytes, page, &ok);
        if (ok)
            ParseSettingsPage(page, p);
        else if (!p.isEmpty())
            std::abort();
    }
    return 0;
}
