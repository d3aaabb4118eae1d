// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The access word: five user access levels in its five low bits. Pure functions.

struct AccessLevels {
    bool diagnosticsVisible = false;   // bit 0, value 1
    bool diagnosticsResetable = false; // bit 1, value 2
    bool ecuReadonly = false;          // bit 2, value 4
    bool dashboardOnly = false;        // bit 3, value 8
    bool noAccess = false;             // bit 4, value 16
};

// Successive subtraction from 16 down to 1: for 0..31 the bit table, a word of
// 32 or more sets all five levels.
AccessLevels UnpackAccessWord(int word);

// 1 + 2 + 4 + 8 + 16 for the levels that are set.
int PackAccessWord(const AccessLevels& levels);
