// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/AccessWord.h"

namespace {
// Takes `value` off `rest` when it fits; the controller's own rule, which
// differs from a bit test once the word exceeds 31.
bool takeOff(int& rest, int value)
{
    if (rest < value)
        return false;
    rest -= value;
    return true;
}
} // namespace

AccessLevels UnpackAccessWord(int word)
{
    AccessLevels l;
    int rest = word;
    l.noAccess = takeOff(rest, 16);
    l.dashboardOnly = takeOff(rest, 8);
    l.ecuReadonly = takeOff(rest, 4);
    l.diagnosticsResetable = takeOff(rest, 2);
    l.diagnosticsVisible = takeOff(rest, 1);
    return l;
}

int PackAccessWord(const AccessLevels& levels)
{
    return (levels.diagnosticsVisible ? 1 : 0) + (levels.diagnosticsResetable ? 2 : 0) +
           (levels.ecuReadonly ? 4 : 0) + (levels.dashboardOnly ? 8 : 0) + (levels.noAccess ? 16 : 0);
}
