// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A workshop's settings: every pump setting set, the three CAN signals on
// identifiers of their own, 16 bits from bit 16, factor 1.
#include "settings/SettingsImage.h"

inline SettingsRecord WorkshopRecord()
{
    SettingsRecord r{};
    const int pump[] = {2, 10, 90, 5, 12, 95, 1, 2, 3, 40, 30, 1};
    for (int slot = 0; slot <= kSlotCanPreset; ++slot)
        r[slot] = pump[slot];
    for (int base : {kSlotRpmCan, kSlotInjCan, kSlotPumpCan}) {
        r[base + kCanId] = 0x280 + base;
        r[base + kCanStartbit] = 16;
        r[base + kCanLength] = 16;
        r[base + kCanFactor] = 1;
        r[base + kCanModeLength] = 1;
    }
    return r;
}
