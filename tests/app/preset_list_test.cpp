// SPDX-License-Identifier: GPL-3.0-or-later
// The CAN preset list: a preset is applied when the user picks it, never
// because the list lost the focus.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "app/AuxWindows.h"
#include "platform/WholeNumber.h"
#include "harness/Harness.h"
#include "app/views/OptionsView.h"

namespace {

int presetCell(TForm1& f, int row, int column)
{
    return ParseWholeNumber(f.aux_.form9->AdvStringGrid_XLS_data->item(row, column)->text()).value_or(-1);
}
} // namespace

TEST(PresetList, LeavingItChangesNothingPickingAnItemAppliesIt)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.sBitBtn_options_F4Click();
    f.optionsView().sButton1Click();
    const SettingsWords uploaded = f.settings().words();
    QComboBox* list = f.optionsView().ComboBox_CAN_Msg_preset_values;
    ASSERT_EQ(list->currentIndex(), 0);
    ASSERT_NE(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), presetCell(f, 1, 3)) << "the first preset is the controller's";

    list->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(list->hasFocus());
    f.optionsView().AdvSpinEdit_RpmCan_Id->setFocus(Qt::MouseFocusReason);
    ASSERT_FALSE(list->hasFocus());
    EXPECT_EQ(f.settings().words(), uploaded);
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();

    // Picked with the keyboard: the next preset.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.windowHandle(), Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), presetCell(f, 2, 3));
    EXPECT_EQ(f.optionsView().AdvSpinEdit_InjCan_Id->value(), presetCell(f, 2, 15));
    EXPECT_EQ(f.optionsView().AdvSpinEdit_PumpCan_Id->value(), presetCell(f, 2, 27));

    // Typed text is still refused when the list is left.
    list->setEditText("typed");
    f.optionsView().AdvSpinEdit_RpmCan_Id->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(h.boxes().texts(), QStringList{"Do not edit\r\nuse pulldown menu !!!"});
}
