// SPDX-License-Identifier: GPL-3.0-or-later
// Two settings sets side by side, the differences marked and filterable.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTableWidget>

#include "app/CompareView.h"
#include "settings/SettingsCatalogue.h"

namespace {
// Builds the baseline record: both pump limits at 100 and the RPM, injection and pump CAN groups
// each given id 0x280, length 16, factor 1 and mode length 1. Every other slot stays zero from the
// value-initialised record.
SettingsRecord Record()
{
    SettingsRecord r{};
    r[kSlotMaxPumpCurrentAtLoadInput] = 100;
    r[kSlotPumpMax] = 100;
    for (int base : {kSlotRpmCan, kSlotInjCan, kSlotPumpCan}) {
        r[base + kCanId] = 0x280;
        r[base + kCanLength] = 16;
        r[base + kCanFactor] = 1;
        r[base + kCanModeLength] = 1;
    }
    return r;
}

// Collects the setting-column text of each row that is not hidden, so a filter's effect can be
// compared as a set regardless of row order.
QSet<QString> visibleLabels(const QTableWidget& t)
{
    QSet<QString> labels;
    for (int r = 0; r < t.rowCount(); ++r) {
        if (!t.isRowHidden(r))
            labels << t.item(r, CompareView::SettingColumn)->text();
    }
    return labels;
}

// Scans the area with its right and bottom edges included, and returns at the first pixel with
// strong red, middling green and little blue.
bool hasAccent(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 100 && c.green() < 200 && c.blue() < 110)
                return true;
        }
    }
    return false;
}
} // namespace

TEST(CompareView, EverySettingBothValuesDifferencesMarkedAndFiltered)
{
    CompareView view;
    view.resize(620, 760);
    // Each of the three changes touches a single setting, so three differences are expected. The
    // flag change in the pump CAN group is listed as "Pump relay Mode".
    SettingsRecord changed = Record();
    changed[kSlotPumpMax] = 90;
    changed[kSlotRpmCan + kCanId] = 0x281;
    changed[kSlotPumpCan + kCanFlags] = PackCanFlags({.mode = 1});
    view.setSettings(PackSettingsWords(Record()), "On screen", PackSettingsWords(changed), "settings.Qtx");
    view.show();

    QTableWidget& t = *view.Table_compare;
    ASSERT_EQ(t.rowCount(), int(SettingsCatalogue().size()));
    EXPECT_EQ(t.horizontalHeaderItem(CompareView::FirstColumn)->text(), "On screen");
    EXPECT_EQ(t.horizontalHeaderItem(CompareView::SecondColumn)->text(), "settings.Qtx");
    EXPECT_EQ(view.differenceCount(), 3);
    EXPECT_EQ(view.Label_compare_summary->text(), "3 settings differ");

    const QSet<QString> differing = {"max pump current :", "RPM CAN Id", "Pump relay Mode"};
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString label = t.item(r, CompareView::SettingColumn)->text();
        const bool differs = differing.contains(label);
        // A differing row carries a mark and a bold first value; an equal row has neither.
        EXPECT_EQ(t.item(r, CompareView::MarkColumn)->text().isEmpty(), !differs) << label.toStdString();
        EXPECT_EQ(t.item(r, CompareView::FirstColumn)->font().bold(), differs) << label.toStdString();
        if (label == "max pump current :") {
            EXPECT_EQ(t.item(r, CompareView::FirstColumn)->text(), "100 %");
            EXPECT_EQ(t.item(r, CompareView::SecondColumn)->text(), "90 %");
        }
    }
    EXPECT_EQ(visibleLabels(t).size(), size_t(t.rowCount()));

    // What a user sees: the dark look, a differing row in the accent.
    const QImage picture = view.grab().toImage();
    // The top-left pixel of the grab should be dark.
    EXPECT_LT(picture.pixelColor(2, 2).lightness(), 100);
    int pumpMaxRow = -1;
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.item(r, CompareView::SettingColumn)->text() == "max pump current :")
            pumpMaxRow = r;
    ASSERT_GE(pumpMaxRow, 0);
    const QRect cell = t.visualItemRect(t.item(pumpMaxRow, CompareView::FirstColumn));
    // A cell outside the viewport would not appear in the grab, so the pixel check below would
    // prove nothing.
    ASSERT_TRUE(t.viewport()->rect().contains(cell)) << "the row is on screen";
    // The grab covers the whole view, so the cell is moved from viewport coordinates into view
    // coordinates.
    const QRect inView(t.viewport()->mapTo(&view, cell.topLeft()), cell.size());
    EXPECT_TRUE(hasAccent(picture, inView));
    // Relies on the row above not being one of the three differing settings, and on the differing
    // row not being the first row.
    const QRect sameRowEqualSetting = t.visualItemRect(t.item(pumpMaxRow - 1, CompareView::FirstColumn))
                                          .translated(t.viewport()->mapTo(&view, QPoint(0, 0)));
    EXPECT_FALSE(hasAccent(picture, sameRowEqualSetting));

    view.CheckBox_only_differences->setChecked(true);
    EXPECT_EQ(visibleLabels(t), differing);
    // Filled again, the switch stays and applies to the new sets.
    view.setSettings(PackSettingsWords(Record()), "On screen", PackSettingsWords(Record()), "Controller");
    EXPECT_EQ(view.Label_compare_summary->text(), "All settings are equal");
    // The filter is still checked and the new sets are equal, so every row is hidden.
    EXPECT_TRUE(visibleLabels(t).isEmpty());
    view.CheckBox_only_differences->setChecked(false);
    EXPECT_EQ(visibleLabels(t).size(), size_t(t.rowCount()));
    EXPECT_EQ(t.horizontalHeaderItem(CompareView::SecondColumn)->text(), "Controller");
}
