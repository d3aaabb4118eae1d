// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the settings in the window: each kind of step taken back
// and done again by the keys and by the options view's buttons, with
// nothing sent to the controller, and the typing in a spin box taken back
// by the box itself first.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/views/OptionsView.h"
#include "app/views/TransferMenu.h"
#include "harness/Harness.h"
#include "widgets/Widgets.h"

namespace {
// What the user types into a spin box: its text replaced.
void TypeIntoSpinBox(TForm1& f, QSpinBox* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    for (const QChar ch : text)
        QTest::keyClick(f.windowHandle(), ch.toLatin1());
}

// The requests sent but the live-data polls.
QStringList SentButPolls(const Harness& h)
{
    QStringList sent = h.wire();
    sent.removeAll(QStringLiteral("D"));
    return sent;
}

// Undo (or redo) by Ctrl+Z (Ctrl+Y) on the window, or by the options
// view's button, opening the view first as the user would.
void TakeStep(Harness& h, bool undo, bool byButton)
{
    TForm1& f = h.form();
    if (!byButton) {
        QTest::keyClick(f.windowHandle(), undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        return;
    }
    if (!f.optionsView().isOpen()) {
        if (f.transferMenu().Button_stay_offline->isVisible())
            f.transferMenu().Button_stay_offlineClick();
        f.sBitBtn_options_F4Click();
    }
    QPushButton* button = undo ? f.optionsView().Button_Undo : f.optionsView().Button_Redo;
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

TEST(Undo, EachStepIsTakenBackAndDoneAgainWithoutSendingAnything)
{
    auto pumpMax = [](TForm1& f) { return f.optionsView().SpinEdit_Pump_max->value(); };
    auto rpmId = [](TForm1& f) { return f.optionsView().AdvSpinEdit_RpmCan_Id->value(); };
    // Another max pump current than the controller's.
    auto otherMax = [pumpMax](TForm1& f) { return pumpMax(f) == 57 ? 58 : 57; };
    const struct {
        const char* name;
        std::function<void(Harness&)> setUp; // before the step, no step itself
        std::function<void(Harness&)> act;
        std::function<int(TForm1&)> shown; // the control that shows the step
        QString undoName;                  // the start of the step's name
        bool editedAfterUndo;
    } cases[] = {
        {"an edit typed digit by digit", nullptr,
         [&](Harness& h) {
             TForm1& f = h.form();
             f.sBitBtn_options_F4Click();
             TypeIntoSpinBox(f, f.optionsView().SpinEdit_Pump_max, QString::number(otherMax(f)));
             QTest::keyClick(f.windowHandle(), Qt::Key_Tab); // done with it
         },
         pumpMax, QStringLiteral("max pump current "), false},
        {"a CAN preset chosen", nullptr,
         [](Harness& h) {
             TForm1& f = h.form();
             f.sBitBtn_options_F4Click();
             f.optionsView().sButton1Click();
             f.optionsView().ComboBox_CAN_Msg_preset_values->setFocus(Qt::TabFocusReason);
             QTest::keyClick(f.windowHandle(), Qt::Key_Down);
         },
         rpmId, QStringLiteral("CAN preset "), false},
        {"a map file opened", nullptr,
         [&](Harness& h) {
             TForm1& f = h.form();
             SettingsDocument file;
             file.setRecord(f.settings().record());
             file.setValue(kSlotPumpMax, otherMax(f));
             file.setIdentification(f.settings().identification(), QString());
             QFile out(h.dir() + "undo.Qtx");
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(file.mapFileBytes());
             out.close();
             h.nextFile = out.fileName();
             QTest::keyClick(f.windowHandle(), Qt::Key_F2);
             ASSERT_FALSE(f.IsOnline());
         },
         pumpMax, QStringLiteral("Map file undo.Qtx opened"), true},
        {"an upload", [&](Harness& h) { h.form().settings().setValue(kSlotPumpMax, otherMax(h.form())); },
         [&](Harness& h) {
             TForm1& f = h.form();
             const int edited = pumpMax(f);
             QTest::keyClick(f.windowHandle(), Qt::Key_S, Qt::AltModifier);
             ASSERT_TRUE(h.runUntil([&] { return Polling(h) && pumpMax(f) != edited; }, 5000));
         },
         pumpMax, QStringLiteral("Upload from the ECU"), true},
    };
    for (const auto& c : cases) {
        for (const bool byButton : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byButton ? ", by the buttons" : ", by the keys"));
            Harness h;
            StartUp(h);
            TForm1& f = h.form();
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            if (c.setUp)
                c.setUp(h);
            const int before = c.shown(f);
            c.act(h);
            const int after = c.shown(f);
            ASSERT_NE(after, before);
            EXPECT_EQ(f.history().steps(), 1);
            const QString name = f.history().undoName();
            EXPECT_TRUE(name.startsWith(c.undoName)) << name.toStdString();
            EXPECT_EQ(f.optionsView().Button_Undo->toolTip(), QStringLiteral("Undo: ") + name);
            EXPECT_FALSE(f.optionsView().Button_Redo->isEnabled());

            h.clearWire();
            TakeStep(h, true, byButton);
            EXPECT_EQ(c.shown(f), before);
            EXPECT_EQ(f.settings().edited(), c.editedAfterUndo);
            EXPECT_EQ(f.optionsView().Button_Redo->toolTip(), QStringLiteral("Redo: ") + name);
            EXPECT_TRUE(h.wire().isEmpty()) << h.wire().join(' ').toStdString();
            h.run(1000);
            EXPECT_TRUE(SentButPolls(h).isEmpty()) << h.wire().join(' ').toStdString();

            h.clearWire();
            TakeStep(h, false, byButton);
            EXPECT_EQ(c.shown(f), after);
            EXPECT_FALSE(f.optionsView().Button_Redo->isEnabled());
            h.run(1000);
            EXPECT_TRUE(SentButPolls(h).isEmpty()) << h.wire().join(' ').toStdString();
            EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
        }
    }
}

TEST(Undo, CtrlZInABoxBeingTypedIntoTakesBackTheTypingFirst)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.sBitBtn_options_F4Click();
    QSpinBox* min = f.optionsView().SpinEdit_Pump_min;
    QSpinBox* max = f.optionsView().SpinEdit_Pump_max;
    const int minBefore = min->value(), maxBefore = max->value();
    TypeIntoSpinBox(f, min, QString::number(minBefore == 7 ? 8 : 7));
    TypeIntoSpinBox(f, max, QString::number(maxBefore == 57 ? 58 : 57));
    ASSERT_EQ(f.history().steps(), 2);

    // The box has typing of its own: one press takes back that, and with
    // it the setting; the step of the other box stays.
    QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(max->value(), maxBefore);
    EXPECT_EQ(f.settings().value(kSlotPumpMax), maxBefore);
    EXPECT_NE(min->value(), minBefore);
    EXPECT_EQ(f.history().steps(), 1);
    EXPECT_FALSE(f.history().canRedo()) << "the box's typing is no step to redo";
    // Nothing more to take back in the box: the next press is the window's.
    QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(min->value(), minBefore);
    EXPECT_EQ(max->value(), maxBefore);
    EXPECT_FALSE(f.history().canUndo());
    // Back at the controller's settings: closing asks nothing.
    EXPECT_FALSE(f.settings().edited());
    EXPECT_TRUE(f.CloseQuestionsAnswered());
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
    // Ctrl+Shift+Z does the window's step again; the box's typing, taken
    // back into no step at all, is not done again.
    QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(min->value(), minBefore);
    EXPECT_TRUE(f.settings().edited());
    QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(max->value(), maxBefore);
    EXPECT_FALSE(f.history().canRedo());
}

TEST(Undo, CancelOfTheOptionsViewIsAStepOfItsOwn)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.sBitBtn_options_F4Click();
    QSpinBox* max = f.optionsView().SpinEdit_Pump_max;
    const int uploaded = max->value();
    const int typed = uploaded == 57 ? 58 : 57;
    TypeIntoSpinBox(f, max, QString::number(typed));
    QTest::mouseClick(f.optionsView().Button_Cancel_Options_menu, Qt::LeftButton);
    ASSERT_EQ(max->value(), uploaded);
    EXPECT_EQ(f.history().undoName(), QStringLiteral("Options view cancelled"));
    h.clearWire();
    // Undone, the Cancel gives the edit back; undone again, the edit goes.
    QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(max->value(), typed);
    QTest::keyClick(f.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(max->value(), uploaded);
    EXPECT_FALSE(f.history().canUndo());
    EXPECT_TRUE(h.wire().isEmpty()) << h.wire().join(' ').toStdString();
}
