// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Identification.h"

#include <algorithm>

// Identifications shorter than nine characters come from damaged map files or
// odd devices. None of the tests reads past the end of a text: a position the
// text does not have never matches, so a short text is no dongle and no QTX
// product, and is unsupported. Only "newer" compares just the positions both
// texts have, because a missing character cannot be later than anything.

namespace {
quint8 at(const QByteArray& text, int index) { return static_cast<quint8>(text.at(index)); }

bool startsWithCode(const QByteArray& id, const char* code)
{
    return id.size() >= 3 && id.left(3) == QByteArray(code);
}

// Position `index` (0-based) of a is greater than position `index` of b;
// false when either text lacks it.
bool laterAt(const QByteArray& a, int aIndex, const QByteArray& b, int bIndex)
{
    return aIndex < a.size() && bIndex < b.size() && at(a, aIndex) > at(b, bIndex);
}
} // namespace

bool CheckDongleId(const QByteArray& id)
{
    return startsWithCode(id, "Q01") || startsWithCode(id, "Q02");
}

bool IsQtxProduct(const QByteArray& id) { return startsWithCode(id, "QTX"); }

bool IsUnsupportedVersion(const QByteArray& id, const QByteArray& versionCode)
{
    if (!IsQtxProduct(id) || id.size() < 6)
        return true;
    // Without a highest accepted letter nothing can be accepted.
    if (versionCode.size() < 3)
        return true;
    return at(id, 5) > at(versionCode, 2);
}

bool IsNewerThanSoftware(const QByteArray& shown, const QByteArray& productCode, const QByteArray& versionCode)
{
    // Product code: left to right over the first three positions, the first
    // difference decides.
    const int productLength = std::min({3, int(shown.size()), int(productCode.size())});
    bool productLater = false;
    for (int i = 0; i < productLength; ++i) {
        if (at(shown, i) != at(productCode, i)) {
            productLater = at(shown, i) > at(productCode, i);
            break;
        }
    }
    return productLater || laterAt(shown, 3, versionCode, 0) || laterAt(shown, 4, versionCode, 1);
}

bool IsReplayDongle(const QByteArray& id) { return id == kReplayDongleId; }
