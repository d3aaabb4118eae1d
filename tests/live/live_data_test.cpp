// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "live/LiveAnswers.h"
#include "live/LiveData.h"

using live_answers::Answer;
using live_answers::Words;

namespace {
const QLocale kPoint = QLocale::c();
const QLocale kComma(QLocale::German, QLocale::Germany);
} // namespace

TEST(LiveData, VoltageHasThreeSignificantDigitsAndOneDecimal)
{
    const struct {
        int raw;
        const char* point;
        const char* comma;
    } cases[] = {
        {1234, "12.3", "12,3"},   {1350, "13.5", "13,5"},   {0, "0.0", "0,0"},       {999, "10.0", "10,0"},
        {1235, "12.4", "12,4"},   {1249, "12.5", "12,5"},   {1, "0.0", "0,0"},       {5, "0.1", "0,1"},
        {94, "0.9", "0,9"},       {9994, "99.9", "99,9"},   {9995, "100.0", "100,0"}, {12345, "123.0", "123,0"},
        {12350, "124.0", "124,0"}, {65535, "655.0", "655,0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeLiveData(Answer({.voltage = c.raw}), kPoint).inputVoltage, c.point) << c.raw;
        EXPECT_EQ(DecodeLiveData(Answer({.voltage = c.raw}), kComma).inputVoltage, c.comma) << c.raw;
    }
}

TEST(LiveData, InjectionTimeHasThreeDecimals)
{
    const struct {
        int raw;
        const char* point;
        const char* comma;
    } cases[] = {
        {1500, "1.500", "1,500"}, {65535, "65.535", "65,535"}, {0, "0.000", "0,000"},
        {7, "0.007", "0,007"},    {12345, "12.345", "12,345"}, {1000, "1.000", "1,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeLiveData(Answer({.injTime = c.raw}), kPoint).canInjTime, c.point) << c.raw;
        EXPECT_EQ(DecodeLiveData(Answer({.injTime = c.raw}), kComma).canInjTime, c.comma) << c.raw;
    }
}

TEST(LiveData, IntegerValuesWithoutSeparatorsAndSignedTemperature)
{
    const Words w{.voltage = 1234, .rpm = 3000, .temperature = 0xFFF6, .load = 65535, .output = 100,
                  .canRpm = 12000, .injTime = 1500, .status = 0x0007};
    for (const QLocale& locale : {kPoint, kComma}) {
        const LiveTexts t = DecodeLiveData(Answer(w), locale);
        EXPECT_EQ(t.pumpRpm, "3000");
        EXPECT_EQ(t.driverTemp, "-10");
        EXPECT_EQ(t.inputLoad, "65535");
        EXPECT_EQ(t.pumpOutput, "100");
        EXPECT_EQ(t.canRpm, "12000");
        EXPECT_EQ(t.statusWord, 0x0007);
    }
    const struct {
        int raw;
        const char* text;
    } temperatures[] = {{0x0019, "25"}, {0x8000, "-32768"}, {0x7FFF, "32767"}, {0xFFFF, "-1"}, {0, "0"}};
    for (const auto& c : temperatures)
        EXPECT_EQ(DecodeLiveData(Answer({.temperature = c.raw}), kComma).driverTemp, c.text) << c.raw;
}

TEST(LiveData, ShortAnswerReadsMissingBytesAsZero)
{
    // Only the voltage is present; nothing past the end is read.
    const LiveTexts t = DecodeLiveData(QByteArray::fromHex("44 04 D2 0B"), kPoint);
    EXPECT_EQ(t.inputVoltage, "12.3");
    EXPECT_EQ(t.pumpRpm, "2816");
    EXPECT_EQ(t.driverTemp, "0");
    EXPECT_EQ(t.canInjTime, "0.000");
    EXPECT_EQ(t.statusWord, 0);
    EXPECT_EQ(DecodeLiveData(QByteArray(), kPoint).inputVoltage, "0.0");
}

TEST(LiveData, StatusWordUsesOnlyTheLowFourBits)
{
    const struct {
        int word;
        bool power, error, pump, enable;
    } cases[] = {
        {0x0000, false, false, false, false}, {0x0008, true, false, false, false},
        {0x0007, false, true, true, true},    {0x0004, false, true, false, false},
        {0x0002, false, false, true, false},  {0x0001, false, false, false, true},
        {0x3000, false, false, false, false}, {0xFFF0, false, false, false, false},
        {0xFFFF, true, true, true, true},     {0x000F, true, true, true, true},
    };
    for (const auto& c : cases) {
        const StatusLamps s = DecodeStatusWord(c.word);
        EXPECT_EQ(s.powerInterrupted, c.power) << c.word;
        EXPECT_EQ(s.error, c.error) << c.word;
        EXPECT_EQ(s.pump, c.pump) << c.word;
        EXPECT_EQ(s.enablePin, c.enable) << c.word;
    }
}
