// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "access/AccessWord.h"

namespace {
// Levels as a five-letter picture, highest first: N(o access), D(ashboard
// only), R(eadonly), r(esetable), V(isible); '-' for a level not set.
std::string Picture(const AccessLevels& l)
{
    return {l.noAccess ? 'N' : '-', l.dashboardOnly ? 'D' : '-', l.ecuReadonly ? 'R' : '-',
            l.diagnosticsResetable ? 'r' : '-', l.diagnosticsVisible ? 'V' : '-'};
}
} // namespace

TEST(AccessWord, UnpackBySuccessiveSubtraction)
{
    // Each word is unpacked by taking 16, 8, 4, 2 and 1 away in turn wherever the remainder
    // allows. For example, 0x0016 is 22: taking 16 leaves 6 (N), 8 is skipped, taking 4 leaves 2
    // (R), and taking 2 leaves 0 (r), giving "N-Rr-".
    const struct {
        int word;
        const char* levels;
    } cases[] = {
        {0x0000, "-----"}, {0x0001, "----V"}, {0x0002, "---r-"}, {0x0004, "--R--"},
        {0x0008, "-D---"}, {0x0009, "-D--V"}, {0x0010, "N----"}, {0x0016, "N-Rr-"},
        {0x001F, "NDRrV"}, {0x0020, "NDRrV"}, {0x0021, "NDRrV"}, {0x0100, "NDRrV"},
        {0xFFFF, "NDRrV"}, {-1, "-----"},
    };
    // A word above 31 still passes every subtraction, so 0x0020 gives all five levels; -1 is below
    // every value and gives none.
    for (const auto& c : cases)
        EXPECT_EQ(Picture(UnpackAccessWord(c.word)), c.levels) << c.word;
}

TEST(AccessWord, PackAddsTheLevelValues)
{
    AccessLevels none;
    EXPECT_EQ(PackAccessWord(none), 0);

    const struct {
        bool AccessLevels::*level;
        int value;
    } single[] = {
        {&AccessLevels::diagnosticsVisible, 1}, {&AccessLevels::diagnosticsResetable, 2},
        {&AccessLevels::ecuReadonly, 4},        {&AccessLevels::dashboardOnly, 8},
        {&AccessLevels::noAccess, 16},
    };
    AccessLevels all;
    for (const auto& s : single) {
        AccessLevels one;
        one.*s.level = true;
        EXPECT_EQ(PackAccessWord(one), s.value);
        all.*s.level = true;
    }
    EXPECT_EQ(PackAccessWord(all), 31);
}

TEST(AccessWord, EveryWordUpTo31SurvivesUnpackAndPack)
{
    // The round trip holds only up to 31, because any larger word unpacks to all levels and packs
    // back as 31.
    for (int word = 0; word <= 31; ++word)
        EXPECT_EQ(PackAccessWord(UnpackAccessWord(word)), word);
}
