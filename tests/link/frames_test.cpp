// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "harness/Harness.h"
#include "link/Frames.h"

// Requests carry a sign bit plus the magnitude: the top bit of the high byte marks a negative
// value and the rest holds its size, so -300 becomes 300 = 0x012C with 0x80 added, giving "81 2C".
TEST(EncodeWord, SignAndMagnitudeHighByteFirst)
{
    const struct {
        int value;
        const char* hex;
    } cases[] = {
        {0, "00 00"},   {255, "00 FF"},  {256, "01 00"},   {300, "01 2C"},    {65535, "FF FF"},
        {-1, "80 01"},  {-256, "81 00"}, {-300, "81 2C"},  {-216, "80 D8"},   {32767, "7F FF"},
    };
    // The value is streamed after a failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(Hex(EncodeWord(c.value)), c.hex) << c.value;
}

// The checksum is the byte sum modulo 256. For 61 41 42 43 44 the sum is 0x16B, which keeps 0x6B;
// for FF FF FF the sum is 0x2FD, which keeps 0xFD.
TEST(Checksum, LowEightBitsOfTheSum)
{
    const struct {
        const char* frameHex;
        quint8 sum;
    } cases[] = {
        {"61 41 42 43 44", 0x6B},
        {"84 08", 0x8C},
        {"80 80", 0x00}, // sums to exactly 256
        {"", 0x00},
        {"FF FF FF", 0xFD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Checksum(QByteArray::fromHex(c.frameHex)), c.sum) << c.frameHex;
    // The last byte must equal the checksum of the bytes before it: 5A+00+10+00+06 = 0x70 passes
    // and 0x71 fails, and an empty frame never passes.
    EXPECT_TRUE(ChecksumOk(QByteArray::fromHex("5A 00 10 00 06 70")));
    EXPECT_FALSE(ChecksumOk(QByteArray::fromHex("5A 00 10 00 06 71")));
    EXPECT_FALSE(ChecksumOk(QByteArray()));
}

// Single-letter requests go out bare, and the others end in a checksum. For example, WriteWord(2,
// 0x0A5A) is 43, address 00 02, word 0A 5A, then 43+02+0A+5A = 0xA9.
TEST(Frames, EveryRequestHasItsBytes)
{
    const struct {
        const char* name;
        QByteArray frame;
        const char* hex;
    } cases[] = {
        {"version", Frame::Version(), "56"},
        {"setup 1", Frame::SetupDongle1(), "82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE"},
        {"setup 2", Frame::SetupDongle2(), "83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6"},
        {"setup 3", Frame::SetupDongle3(), "84 08 8C"},
        {"serial", Frame::SerialNumber(), "53"},
        {"access level", Frame::AccessLevel(), "61 41 42 43 44 6B"},
        {"page 1", Frame::ReadBlock(0, 16), "5A 00 00 00 10 6A"},
        {"page 2", Frame::ReadBlock(16, 6), "5A 00 10 00 06 70"},
        {"page 3", Frame::ReadBlock(22, 5), "5A 00 16 00 05 75"},
        {"page 4", Frame::ReadBlock(27, 5), "5A 00 1B 00 05 7A"},
        {"word 2 = 10,90", Frame::WriteWord(Frame::WritePayload(2, 10 * 256 + 90)), "43 00 02 0A 5A A9"},
        {"test output 55", Frame::WriteWord(Frame::WritePayload(254, 55)), "43 00 FE 00 37 78"},
        {"test output 100", Frame::WriteWord(Frame::WritePayload(254, 100)), "43 00 FE 00 64 A5"},
        {"test output 0", Frame::WriteWord(Frame::WritePayload(254, 0)), "43 00 FE 00 00 41"},
        {"live data", Frame::LiveData(), "44"},
        {"restart", Frame::Restart(), "52"},
        {"lock", Frame::Lock(), "4C"},
        {"levels 15", Frame::SendAccessLevel(15), "41 00 0F 50"},
        {"levels 0", Frame::SendAccessLevel(0), "41 00 00 41"},
        {"password", Frame::Password('p', "ABC0000000"),
         "70 41 42 43 30 30 30 30 30 30 30 86"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.frame), c.hex) << c.name;
}

// Answers use two's complement, unlike the sign-and-magnitude words of requests.
TEST(Frames, ResponseWordsAreUnsignedOrTwosComplement)
{
    // Offset 1 holds FF F6, which reads 65526 unsigned or -10 signed, and 80 00 at offset 5 gives
    // -32768.
    const QByteArray b = QByteArray::fromHex("44 FF F6 00 19 80 00");
    EXPECT_EQ(WordAt(b, 1), 65526);
    EXPECT_EQ(SignedWordAt(b, 1), -10);
    EXPECT_EQ(SignedWordAt(b, 3), 25);
    EXPECT_EQ(SignedWordAt(b, 5), -32768);
    // Offset 6 has only one byte left, so the word there reads 0.
    EXPECT_EQ(WordAt(b, 6), 0) << "a word past the end reads as 0, never beyond the buffer";
}
