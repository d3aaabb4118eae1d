// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "settings/SettingsImage.h"

#include <QString>

namespace {
// The controls' initial values: 100 % for the two maxima, identifier 1,
// length, factor and mode length 1 for each CAN signal.
SettingsRecord InitialRecord()
{
    SettingsRecord r{};
    r[kSlotMaxPumpCurrentAtLoadInput] = 100;
    r[kSlotPumpMax] = 100;
    for (int base : {kSlotRpmCan, kSlotInjCan, kSlotPumpCan}) {
        r[base + kCanId] = 1;
        r[base + kCanLength] = 1;
        r[base + kCanFactor] = 1;
        r[base + kCanModeLength] = 1;
    }
    return r;
}

// A record with a different value in every slot, so that a mixed-up slot shows.
SettingsRecord DistinctRecord()
{
    SettingsRecord r{};
    for (int slot = 0; slot < int(r.size()); ++slot)
        r[slot] = slot + 1;
    r[kSlotReserved] = 0;
    r[kSlotRpmCan + kCanId] = 2047;
    r[kSlotInjCan + kCanId] = 0x123;
    r[kSlotPumpCan + kCanId] = 0x7AB;
    r[kSlotRpmCan + kCanFlags] = 15;
    r[kSlotInjCan + kCanFlags] = 5;
    r[kSlotPumpCan + kCanFlags] = 10;
    r[kSlotPumpCan + kCanFree] = 255;
    return r;
}

// A page's byte sequence, as the controller and the map file give it.
QByteArray PageBytes(const SettingsRecord& r, int page)
{
    QByteArray bytes;
    for (int w = 0; w < PageWordCount(page); ++w) {
        const int value = PackSettingsWord(r, PageFirstWord(page) + w) & 0xFFFF;
        bytes.append(char(value >> 8)).append(char(value & 0xFF));
    }
    return bytes;
}

std::string Flags(const CanFlags& f)
{
    return QStringLiteral("T%1 B%2 M%3 F%4").arg(f.type).arg(f.byteorder).arg(f.mode).arg(f.modeFormat).toStdString();
}
} // namespace

TEST(CanFlags, UnpackBySuccessiveSubtraction)
{
    const struct {
        int value;
        const char* flags;
    } cases[] = {
        {0, "T0 B0 M0 F0"},  {1, "T0 B1 M0 F0"},  {2, "T1 B0 M0 F0"},   {4, "T0 B0 M1 F0"},
        {8, "T0 B0 M0 F1"},  {5, "T0 B1 M1 F0"},  {10, "T1 B0 M0 F1"},  {15, "T1 B1 M1 F1"},
        {16, "T1 B1 M1 F1"}, {255, "T1 B1 M1 F1"}, {-3, "T0 B0 M0 F0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Flags(UnpackCanFlags(c.value)), c.flags) << c.value;
}

TEST(CanFlags, PackCountsOnlyTheSecondItems)
{
    const struct {
        CanFlags flags;
        int value;
    } cases[] = {
        {{1, 0, 0, 1}, 10}, // Signed, Motorola, Signal, Intel
        {{0, 1, 1, 0}, 5},
        {{1, 1, 1, 1}, 15},
        {{0, 0, 0, 0}, 0},
        {{-1, -1, -1, -1}, 0}, // unselected counts as item 0
        {{-1, 1, -1, 1}, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackCanFlags(c.flags), c.value) << Flags(c.flags);
    for (int value = 0; value <= 15; ++value)
        EXPECT_EQ(PackCanFlags(UnpackCanFlags(value)), value);
}

TEST(SettingsImage, EveryWordOfTheInitialSettings)
{
    const int expected[32] = {
        0x0000, 0x6400, 0x0064, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // page 1
        0x0000, 0x0001, 0x0000, 0x0101, 0x0001, 0x0000,                 // page 2
        0x0001, 0x0000, 0x0101, 0x0001, 0x0000,                         // page 3
        0x0001, 0x0000, 0x0101, 0x0001, 0x0000,                         // page 4
    };
    const SettingsRecord r = InitialRecord();
    for (int w = 0; w < 32; ++w)
        EXPECT_EQ(PackSettingsWord(r, w), expected[w]) << "word " << w;
}

TEST(SettingsImage, EveryWordTakesItsOwnSlots)
{
    const SettingsRecord r = DistinctRecord();
    auto hl = [](int high, int low) { return high * 256 + low; };
    const int expected[32] = {
        hl(1, 2), hl(3, 4), hl(5, 6), hl(7, 8), hl(9, 10), hl(11, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        hl(12, 0), 2047, hl(15, 16), hl(17, 18), hl(19, 20), hl(21, 22),
        0x123, hl(5, 25), hl(26, 27), hl(28, 29), hl(30, 31),
        0x7AB, hl(10, 34), hl(35, 36), hl(37, 38), hl(39, 255),
    };
    for (int w = 0; w < 32; ++w)
        EXPECT_EQ(PackSettingsWord(r, w), expected[w]) << "word " << w;
}

TEST(SettingsImage, UnselectedListMakesANegativeWordAndReservedWordsStayZero)
{
    SettingsRecord r = InitialRecord();
    r[kSlotLoadInput] = -1;
    r[kSlotMinPumpCurrentAtLoadInput] = 40;
    EXPECT_EQ(PackSettingsWord(r, 0), -216);
    EXPECT_EQ(PackSettingsWord(r, 0) & 0xFFFF, 0xFF28);

    r[kSlotReserved] = 77; // never part of the image
    for (int w = 6; w <= 15; ++w)
        EXPECT_EQ(PackSettingsWord(r, w), 0) << w;
    EXPECT_EQ(PackSettingsWord(r, -1), 0);
    EXPECT_EQ(PackSettingsWord(r, 32), 0);
}

TEST(SettingsPages, Layout)
{
    const struct {
        int page, words, first, bytesUsed;
    } cases[] = {{1, 16, 0, 11}, {2, 6, 16, 12}, {3, 5, 22, 10}, {4, 5, 27, 10}, {0, 0, 0, 0}, {5, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PageWordCount(c.page), c.words) << c.page;
        EXPECT_EQ(PageFirstWord(c.page), c.first) << c.page;
        EXPECT_EQ(PageBytesUsed(c.page), c.bytesUsed) << c.page;
    }
}

TEST(SettingsPages, ParseAssignsSlotsInControlOrder)
{
    using A = std::vector<std::pair<int, int>>;
    const QByteArray page1 = QByteArray::fromHex("02 28 C8 05 96 64 03 02 14 FF 32 00 AA BB");
    EXPECT_EQ(ParseSettingsPage(1, page1),
              (A{{0, 2}, {1, 40}, {2, 200}, {3, 5}, {4, 150}, {5, 100}, {6, 3}, {7, 2}, {8, 20}, {9, 255}, {10, 50}}));

    // Page 2: position 2 is skipped, the identifier spans positions 3 and 4.
    const QByteArray page2 = QByteArray::fromHex("07 EE 09 00 05 10 08 02 11 12 13 14");
    EXPECT_EQ(ParseSettingsPage(2, page2),
              (A{{11, 7}, {13, 2304}, {14, 5}, {15, 16}, {16, 8}, {17, 2}, {18, 17}, {19, 18}, {20, 19}, {21, 20}}));

    const QByteArray page3 = QByteArray::fromHex("07 FF 0F 00 10 01 20 04 FF 00");
    EXPECT_EQ(ParseSettingsPage(3, page3),
              (A{{22, 2047}, {23, 15}, {24, 0}, {25, 16}, {26, 1}, {27, 32}, {28, 4}, {29, 255}, {30, 0}}));
    EXPECT_EQ(ParseSettingsPage(4, page3),
              (A{{31, 2047}, {32, 15}, {33, 0}, {34, 16}, {35, 1}, {36, 32}, {37, 4}, {38, 255}, {39, 0}}));
}

TEST(SettingsPages, ShortPagesAssignOnlyThePositionsPresent)
{
    using A = std::vector<std::pair<int, int>>;
    const QByteArray full2 = QByteArray::fromHex("07 00 01 02 05 10 08 02 11 12 13 14");
    EXPECT_EQ(ParseSettingsPage(2, full2.left(3)), (A{{11, 7}})); // half an identifier is not read
    EXPECT_EQ(ParseSettingsPage(2, full2.left(4)), (A{{11, 7}, {13, 258}}));
    EXPECT_EQ(ParseSettingsPage(2, full2.left(11)).size(), 9u);
    EXPECT_EQ(ParseSettingsPage(3, QByteArray::fromHex("01")), A{});
    EXPECT_EQ(ParseSettingsPage(4, QByteArray::fromHex("01 02 03")), (A{{31, 258}, {32, 3}}));
    EXPECT_EQ(ParseSettingsPage(1, QByteArray::fromHex("09 08 07")), (A{{0, 9}, {1, 8}, {2, 7}}));
    EXPECT_EQ(ParseSettingsPage(1, QByteArray()), A{});
    EXPECT_EQ(ParseSettingsPage(0, full2), A{});
    EXPECT_EQ(ParseSettingsPage(5, full2), A{});
}

TEST(SettingsPages, PackedPagesParseBackToTheSameRecord)
{
    for (const SettingsRecord& original : {InitialRecord(), DistinctRecord()}) {
        SettingsRecord parsed{};
        for (int page = 1; page <= 4; ++page)
            for (const auto& [slot, value] : ParseSettingsPage(page, PageBytes(original, page)))
                parsed[slot] = value;
        EXPECT_EQ(parsed, original);

        // The same through the words, as a read-back or a backup holds them.
        SettingsWords words{};
        for (int page = 1; page <= 4; ++page)
            ASSERT_TRUE(PutPageWords(words, page, PageBytes(original, page))) << page;
        const SettingsWords packed = PackSettingsWords(original);
        for (int n = 0; n < kSettingsWords; ++n)
            EXPECT_EQ(words[n], packed[n] & 0xFFFF) << n;
        EXPECT_EQ(RecordFromWords(words), original);
    }

    // A page that is short or does not exist changes no word.
    SettingsWords words{};
    words.fill(7);
    const SettingsWords before = words;
    EXPECT_FALSE(PutPageWords(words, 2, PageBytes(DistinctRecord(), 2).chopped(1)));
    EXPECT_FALSE(PutPageWords(words, 5, QByteArray(40, '\x01')));
    EXPECT_EQ(words, before);
}
