// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "link/Identification.h"

TEST(Identification, DongleModelCodes)
{
    const struct {
        QByteArray id;
        bool accepted;
    } cases[] = {
        {"Q01AAA001", true}, {"Q02XYZ123", true}, {"Q01", true},    {"Q03AAA001", false},
        {"q01AAA001", false}, {"QTXAAC001", false}, {"Q0", false},   {"Q", false},
        {"", false},          {"XQ01", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDongleId(c.id), c.accepted) << c.id.constData();
}

TEST(Identification, TheReplayDongleIsAcceptedAsModelQ02AndTellsOnlyByItsWholeText)
{
    EXPECT_TRUE(CheckDongleId(kReplayDongleId));
    const struct {
        QByteArray id;
        bool replay;
    } cases[] = {
        {"Q02REPLAY", true}, {"Q02CAN105", false}, {"Q01REPLAY", false}, {"Q02REPLAY1", false},
        {"Q02REPLA", false}, {"q02replay", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReplayDongle(c.id), c.replay) << c.id.constData();
}

TEST(Identification, QtxProduct)
{
    const struct {
        QByteArray id;
        bool qtx;
    } cases[] = {
        {"QTXAAC001", true}, {"QTX", true}, {"QTXZZZ999extra", true}, {"QT", false},
        {"", false},         {"QTY", false}, {"Q-RNAAC001", false},   {"qtxAAC001", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsQtxProduct(c.id), c.qtx) << c.id.constData();
}

TEST(Identification, UnsupportedVersionIsALaterSixthPositionOrNotQtx)
{
    const struct {
        QByteArray id;
        QByteArray versionCode;
        bool unsupported;
    } cases[] = {
        {"QTXAAC001", "AAC", false},  // the software's own
        {"QTXAAA001", "AAC", false},
        {"QTXABA001", "AAC", false},  // newer, but position 6 is lower
        {"QTXZZC001", "AAC", false},  // positions 4 and 5 are not this test's
        {"QTXAAC", "AAC", false},     // exactly six characters
        {"QTXAAD001", "AAC", true},
        {"QTXAAc001", "AAC", true},   // byte order: 'c' > 'C'
        {"QTXAA\xC1" "001", "AAC", true}, // 8-bit characters compare unsigned
        {"QTXAAC001", "AAB", true},   // test mode accepts up to B
        {"QTXAAB001", "AAB", false},
        {"Q01AAA001", "AAC", true},   // every non-QTX text
        {"Q-RNAAA001", "AAC", true},
        {"QTXAA", "AAC", true},       // no position 6
        {"QTX", "AAC", true},
        {"", "AAC", true},
        {"QTXAAA001", "AA", true},    // no highest accepted letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnsupportedVersion(c.id, c.versionCode), c.unsupported)
            << c.id.constData() << " against " << c.versionCode.constData();
}

TEST(Identification, NewerThanSoftwareTestsEachPositionOnItsOwn)
{
    const struct {
        QByteArray shown;
        bool newer;
    } cases[] = {
        {"QTXAAC001", false}, // the software's own
        {"QTXAAA001", false},
        {"QTXAAD001", false}, // position 6 is never tested here
        {"QTXAAZ999", false},
        {"QTXABA001", true},  // position 5
        {"QTXBAA001", true},  // position 4
        {"QTX\xC1" "AA001", true}, // unsigned byte order
        {"QTYAAA001", true},  // later product code
        {"RAAAAA001", true},  // first difference decides the product code
        {"QTWZAA001", true},  // an earlier product does not cancel a later position 4
        {"QTWAZA001", true},  // nor a later position 5
        {"QTWAAA001", false},
        {"Q01AAA001", false},
        {"QTXBA", true},      // short texts: only the positions present count
        {"QTXB", true},
        {"QTXA", false},
        {"QU", true},
        {"QT", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerThanSoftware(c.shown, "QTX", "AAC"), c.newer) << c.shown.constData();
}

TEST(Identification, NewerComparesAgainstTheGivenCodes)
{
    EXPECT_FALSE(IsNewerThanSoftware("QTXBBA001", "QTX", "BBA"));
    EXPECT_TRUE(IsNewerThanSoftware("QTXBCA001", "QTX", "BBA"));
    EXPECT_TRUE(IsNewerThanSoftware("QTXCAA001", "QTX", "BBA"));
    EXPECT_FALSE(IsNewerThanSoftware("QTXAAA001", "QTX", "")); // no letters to be later than
}

TEST(Identification, QtxPageLayout)
{
    const std::array<int, 6> expected = {0, 16, 22, 27, 32, 66};
    EXPECT_EQ(kQtxPageStart, expected);
}
