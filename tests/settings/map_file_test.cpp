// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "settings/MapFile.h"
#include "settings/SettingsImage.h"

namespace {
// Words of the controls' initial values (see the settings image tests).
std::array<int, 32> InitialWords()
{
    std::array<int, 32> w{};
    w[1] = 0x6400;
    w[2] = 0x0064;
    for (int id : {17, 22, 27}) {
        w[id] = 1;
        w[id + 2] = 0x0101;
        w[id + 3] = 0x0001;
    }
    return w;
}

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
} // namespace

TEST(MapFile, ExactBytesOfTheStartUpFile)
{
    const QByteArray expected =
        Hex("54 51 41 58 43 41 30 30 00 31 00 00"                     // "QTXAAC001", records 0-5
            "00 00 00 64 64 00 00 00 00 00 00 00"                     // words 0-5
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // words 6-15
            "00 00 01 00 00 00 01 01 01 00 00 00"                     // words 16-21
            "01 00 00 00 01 01 01 00 00 00"                           // words 22-26
            "01 00 00 00 01 01 01 00 00 00") +                        // words 27-31
        QByteArray(134, '\0');                                        // records 38-104
    const QByteArray file = BuildMapFile("QTXAAC001", InitialWords());
    ASSERT_EQ(file.size(), 210);
    EXPECT_EQ(file.toHex(' '), expected.toHex(' '));
}

TEST(MapFile, WordsAreStoredLowByteFirstModulo65536)
{
    std::array<int, 32> w{};
    w[0] = -216;   // an unselected load-input list
    w[17] = 2047;  // RPM identifier
    w[31] = 0xFFFF;
    w[30] = 65536 + 0x1234;
    const QByteArray file = BuildMapFile("QTXAAC001", w);
    EXPECT_EQ(file.mid(12, 2).toHex(' '), "28 ff");
    EXPECT_EQ(file.mid(2 * 23, 2).toHex(' '), "ff 07");
    EXPECT_EQ(file.mid(2 * 36, 2).toHex(' '), "34 12");
    EXPECT_EQ(file.mid(2 * 37, 2).toHex(' '), "ff ff");
    EXPECT_EQ(file.mid(76), QByteArray(134, '\0'));
}

TEST(MapFile, HeaderKeepsTwelveCharactersPaddedWithZero)
{
    const struct {
        QByteArray identification;
        const char* headerHex;
        QByteArray readBack;
    } cases[] = {
        {"QTXAAC001", "54 51 41 58 43 41 30 30 00 31 00 00", "QTXAAC001"},
        {"QTXAAC001XYZ", "54 51 41 58 43 41 30 30 58 31 5a 59", "QTXAAC001XYZ"},
        {"QTXAAC001XYZ-more", "54 51 41 58 43 41 30 30 58 31 5a 59", "QTXAAC001XYZ"},
        {"", "00 00 00 00 00 00 00 00 00 00 00 00", ""},
        {"QTX\xC1", "54 51 c1 58 00 00 00 00 00 00 00 00", "QTX\xC1"},
        {QByteArray("QT\0XAAC", 7), "54 51 58 00 41 41 00 43 00 00 00 00", "QT"}, // cut at the first 0
    };
    for (const auto& c : cases) {
        const QByteArray file = BuildMapFile(c.identification, {});
        EXPECT_EQ(file.left(12).toHex(' '), c.headerHex) << c.identification.constData();
        bool ok = false;
        EXPECT_EQ(MapFileIdentification(file, &ok), c.readBack);
        EXPECT_TRUE(ok);
    }
}

TEST(MapFile, IdentificationNeedsTheWholeHeader)
{
    const QByteArray file = BuildMapFile("QTXAAC001", InitialWords());
    bool ok = true;
    EXPECT_EQ(MapFileIdentification(file.left(11), &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(MapFileIdentification(QByteArray(), &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(MapFileIdentification(file.left(12), &ok), "QTXAAC001");
    EXPECT_TRUE(ok);
    EXPECT_EQ(MapFileIdentification(file.left(12), nullptr), "QTXAAC001");
}

TEST(MapFile, PagesGiveBackTheWordsHighByteFirst)
{
    std::array<int, 32> w{};
    for (int n = 0; n < 32; ++n)
        w[n] = 0x0100 * (n + 1) + 0xA0 + n; // high byte n+1, low byte A0+n
    const QByteArray file = BuildMapFile("QTXAAC001", w);
    for (int page = 1; page <= 4; ++page) {
        QByteArray expected;
        for (int k = 0; k < PageWordCount(page); ++k) {
            const int n = PageFirstWord(page) + k;
            expected.append(char(n + 1)).append(char(0xA0 + n));
        }
        bool ok = false;
        EXPECT_EQ(MapFilePage(file, page, &ok).toHex(' '), expected.toHex(' ')) << page;
        EXPECT_TRUE(ok);
    }
}

TEST(MapFile, PageNeedsAllItsRecords)
{
    const QByteArray file = BuildMapFile("QTXAAC001", InitialWords());
    const struct {
        int size;
        bool pages[4];
    } cases[] = {
        {210, {true, true, true, true}},
        {76, {true, true, true, true}},   // ends with page 4's last record
        {75, {true, true, true, false}},
        {60, {true, true, false, false}}, // 30 records: fails on page 3
        {56, {true, true, false, false}},
        {55, {true, false, false, false}},
        {44, {true, false, false, false}},
        {43, {false, false, false, false}},
        {12, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        for (int page = 1; page <= 4; ++page) {
            bool ok = !c.pages[page - 1];
            const QByteArray bytes = MapFilePage(file.left(c.size), page, &ok);
            EXPECT_EQ(ok, c.pages[page - 1]) << c.size << " bytes, page " << page;
            EXPECT_EQ(bytes.size(), ok ? 2 * PageWordCount(page) : 0) << c.size << " bytes, page " << page;
        }
    }
    bool ok = true;
    EXPECT_TRUE(MapFilePage(file, 0, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(MapFilePage(file, 5, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(MapFilePage(file.left(20), 1, nullptr).isEmpty());
}
