// SPDX-License-Identifier: GPL-3.0-or-later
// The settings history: which edits make one step, what undo and redo give
// back, the limit, and the names the steps carry.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

#include "settings/SettingsHistory.h"
#include "settings/SettingsDocument.h"

namespace {
// The document the window starts with, max pump current at 80 %.
struct Fixture {
    SettingsDocument document{SettingsDocument::OutOfRange::Clamp};
    SettingsHistory history;
    explicit Fixture(int limit = SettingsHistory::kDefaultLimit) : history(document, limit)
    {
        SettingsRecord r = document.record();
        r[kSlotPumpMax] = 80;
        r[kSlotPumpMin] = 10;
        document.setRecord(r);
    }
    // One change of a control, as the options view takes it.
    void edit(int slot, int value, const QString& control)
    {
        const SettingsRecord before = document.record();
        document.setValue(slot, value);
        history.record(before, {}, control);
    }
    void editMax(int value) { edit(kSlotPumpMax, value, QStringLiteral("SpinEdit_Pump_max")); }
    void editMin(int value) { edit(kSlotPumpMin, value, QStringLiteral("SpinEdit_Pump_min")); }
};
} // namespace

TEST(SettingsHistory, MakesStepsOfEditsAndGivesThemBack)
{
    const struct {
        const char* name;
        std::function<void(Fixture&)> act;
        int steps;
        QString undoName;
        bool canRedo;
        int max, min; // after the acts
        int maxUndone; // max pump current after one undo (-1: nothing to undo)
    } cases[] = {
        {"digits typed into one box are one step",
         [](Fixture& f) { f.editMax(9); f.editMax(90); f.editMax(95); }, 1,
         QStringLiteral("max pump current 80 % → 95 %"), false, 95, 10, 80},
        {"the focus moving on ends the step",
         [](Fixture& f) { f.editMax(90); f.history.seal(); f.editMax(95); }, 2,
         QStringLiteral("max pump current 90 % → 95 %"), false, 95, 10, 90},
        {"two boxes are two steps",
         [](Fixture& f) { f.editMax(90); f.editMin(20); f.editMax(95); }, 3,
         QStringLiteral("max pump current 90 % → 95 %"), false, 95, 20, 90},
        {"edits that come back to the start leave no step",
         [](Fixture& f) { f.editMax(81); f.editMax(80); }, 0, QString(), false, 80, 10, -1},
        {"a step that changes nothing is not kept",
         [](Fixture& f) { SettingsHistory::Step step(f.history, QStringLiteral("CAN preset A")); }, 0, QString(),
         false, 80, 10, -1},
        {"a named step of many settings keeps its name",
         [](Fixture& f) {
             SettingsHistory::Step step(f.history, QStringLiteral("Map file a.Qtx opened"));
             f.document.setValue(kSlotPumpMax, 50);
             f.document.setValue(kSlotPumpMin, 5);
         },
         1, QStringLiteral("Map file a.Qtx opened"), false, 50, 5, 80},
        {"a named step merges into the edit that caused it",
         [](Fixture& f) {
             f.editMax(90);
             f.history.record(f.document.record(), QStringLiteral("CAN preset B"), QStringLiteral("SpinEdit_Pump_max"));
         },
         1, QStringLiteral("CAN preset B"), false, 90, 10, 80},
        {"undo leaves the step to redo",
         [](Fixture& f) { f.editMax(90); f.history.undo(); }, 0, QString(), true, 80, 10, -1},
        {"redo takes it again",
         [](Fixture& f) { f.editMax(90); f.history.undo(); f.history.redo(); }, 1,
         QStringLiteral("max pump current 80 % → 90 %"), false, 90, 10, 80},
        {"a new step after undo drops the redo",
         [](Fixture& f) { f.editMax(90); f.history.undo(); f.editMin(20); }, 1,
         QStringLiteral("min pump current 10 %\u00a0 (stall protection) → 20 %\u00a0 (stall protection)"),
         false, 80, 20, 80},
        {"an edit after undo does not merge into the undone step",
         [](Fixture& f) { f.editMax(90); f.history.undo(); f.editMax(70); }, 1,
         QStringLiteral("max pump current 80 % → 70 %"), false, 70, 10, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.act(f);
        EXPECT_EQ(f.history.steps(), c.steps);
        EXPECT_EQ(f.history.undoName().toStdString(), c.undoName.toStdString());
        EXPECT_EQ(f.history.canRedo(), c.canRedo);
        EXPECT_EQ(f.document.value(kSlotPumpMax), c.max);
        EXPECT_EQ(f.document.value(kSlotPumpMin), c.min);
        EXPECT_EQ(f.history.undo(), c.maxUndone >= 0);
        if (c.maxUndone >= 0) {
            EXPECT_EQ(f.document.value(kSlotPumpMax), c.maxUndone);
        }
    }
}

TEST(SettingsHistory, KeepsTheNewestStepsUpToItsLimit)
{
    Fixture f(3);
    for (int v = 81; v <= 85; ++v) {
        f.editMax(v);
        f.history.seal();
    }
    EXPECT_EQ(f.history.steps(), 3);
    while (f.history.undo()) {
    }
    // The two oldest steps are gone: undo ends after the second.
    EXPECT_EQ(f.document.value(kSlotPumpMax), 82);
    int redone = 0;
    while (f.history.redo())
        ++redone;
    EXPECT_EQ(redone, 3);
    EXPECT_EQ(f.document.value(kSlotPumpMax), 85);
}

TEST(SettingsHistory, SaysWhenWhatUndoAndRedoWouldDoChanges)
{
    Fixture f;
    QSignalSpy changed(&f.history, &SettingsHistory::changed);
    f.editMax(90);
    f.editMax(91); // merged: the name changes
    f.history.undo();
    f.history.redo();
    f.history.clear();
    EXPECT_EQ(changed.size(), 5);
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_FALSE(f.history.canRedo());
    EXPECT_EQ(f.document.value(kSlotPumpMax), 91); // clearing keeps the settings
}

TEST(SettingsHistory, NamesAChangeByItsSettingAsTheWindowShowsIt)
{
    SettingsDocument d(SettingsDocument::OutOfRange::Clamp);
    d.setRecord(SettingsRecord{}); // every setting in its range
    const SettingsRecord start = d.record();
    const struct {
        const char* name;
        std::function<void(SettingsDocument&)> change;
        QString expected;
    } cases[] = {
        {"a list by its item", [](SettingsDocument& s) { s.setValue(kSlotLoadInput, 2); },
         QStringLiteral("Load input PWM → CAN")},
        {"a CAN list by its signal", [](SettingsDocument& s) { s.setCanList(1, SettingsDocument::CanList::Type, 1); },
         QStringLiteral("Injection time Type Unsigned → Signed")},
        {"the preset by its name", [](SettingsDocument& s) { s.setValue(kSlotCanPreset, 1); },
         QStringLiteral("Msg preset values First → Second")},
        {"several by their count",
         [](SettingsDocument& s) {
             s.setValue(kSlotRpmCan + kCanId, 640);
             s.setValue(kSlotRpmCan + kCanLength, 8);
         },
         QStringLiteral("2 settings")},
        {"none", [](SettingsDocument&) {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.setRecord(start);
        c.change(d);
        EXPECT_EQ(NameSettingsChange(start, d.record(), {QStringLiteral("First"), QStringLiteral("Second")})
                      .toStdString(),
                  c.expected.toStdString());
    }
}
