// SPDX-License-Identifier: GPL-3.0-or-later
// The list of what a write would change, as the command line's dry run and
// the write's record show it.
#include <gtest/gtest.h>

#include <functional>

#include "harness/QtPrinting.h"
#include "settings/SettingsChanges.h"
#include "harness/Records.h"

// Readable in a failure's message.
static void PrintTo(const SettingChange& c, std::ostream* os)
{
    *os << '{' << c.name.toStdString() << " | " << c.controller.toStdString() << " | " << c.toWrite.toStdString()
        << '}';
}

TEST(SettingsChanges, NamesEachSettingAWriteWouldChangeWithBothValuesAsTheControlsShowThem)
{
    const struct {
        const char* name;
        std::function<void(SettingsRecord&)> toWrite;
        std::vector<SettingChange> expected;
    } cases[] = {
        {"the same settings", [](SettingsRecord&) {}, {}},
        {"a number, with its unit", [](SettingsRecord& r) { r[kSlotPumpMax] = 80; },
         {{"max pump current :", "95 %", "80 %"}}},
        {"a CAN identifier, in hexadecimal too", [](SettingsRecord& r) { r[kSlotInjCan + kCanId] = 0x7FF; },
         {{"Injection time CAN Id", "662 ($296)", "2047 ($7FF)"}}},
        {"a list by its item, the preset by its name",
         [](SettingsRecord& r) {
             r[kSlotLoadInput] = 0;
             r[kSlotCanPreset] = 0;
         },
         {{"Load input :", "CAN", "PWM"}, {"Msg preset values :", "Engine B", "Engine A"}}},
        {"one of a CAN signal's four lists in its flags byte",
         [](SettingsRecord& r) { r[kSlotPumpCan + kCanFlags] = 4; },
         {{"Pump relay Mode", "Signal", "M="}}},
        {"in the options view's order, whatever changed first",
         [](SettingsRecord& r) {
             r[kSlotPumpCan + kCanFree] = 3;
             r[kSlotPumpMin] = 11;
         },
         {{"min pump current\u00a0:", "12 %\u00a0 (stall protection)", "11 %\u00a0 (stall protection)"},
          {"Pump relay Free", "0", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord toWrite = WorkshopRecord();
        c.toWrite(toWrite);
        const std::vector<SettingChange> changes =
            ChangesBetween(WorkshopRecord(), toWrite, {"Engine A", "Engine B"});
        EXPECT_EQ(changes, c.expected);
    }
}

TEST(SettingsChanges, DescribesEachChangeOnALine)
{
    SettingsRecord toWrite = WorkshopRecord();
    toWrite[kSlotPumpMax] = 80;
    toWrite[kSlotRpmCan + kCanId] = 0x300;
    EXPECT_EQ(DescribeChanges(ChangesBetween(WorkshopRecord(), toWrite)),
              (QStringList{"max pump current : controller 95 %, to write 80 %",
                           "RPM CAN Id: controller 653 ($28D), to write 768 ($300)"}));
}
