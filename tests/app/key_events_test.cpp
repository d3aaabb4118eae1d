// SPDX-License-Identifier: GPL-3.0-or-later
// Keys as the window system delivers them to the window: each press acts
// once, whatever dialog or box its action opens.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "harness/Harness.h"
#include "app/views/AccessView.h"
#include "app/views/OptionsView.h"

namespace {
// A modal dialog, as the program's file dialogs and boxes are: it takes the
// focus from the main window while it is open.
void runModalDialog()
{
    QDialog d;
    QTimer::singleShot(0, &d, &QDialog::reject);
    d.exec();
}

} // namespace

TEST(KeyPreview, EachKeyActsOnceWhateverDialogOrBoxItOpens)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool newerController;
        int answer; // to each box; file dialogs are cancelled
        int fileDialogs, boxes, downloads;
    } cases[] = {
        {"F2, open cancelled", Qt::Key_F2, Qt::NoModifier, false, 0, 1, 0, 0},
        {"F3, save cancelled", Qt::Key_F3, Qt::NoModifier, false, 0, 1, 0, 0},
        {"F6, compare question cancelled", Qt::Key_F6, Qt::NoModifier, false, MsgCancel, 0, 1, 0},
        {"ALT+P, newer controller ignored", Qt::Key_P, Qt::AltModifier, true, MsgIgnore, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
        TForm1& f = h.form();
        if (c.newerController)
            f.session().setSettingsIdentification("QTXABA001");
        int downloads = 0;
        QObject::connect(&f.session().transfers(), &Transfers::started, [&](bool download) { downloads += download; });
        h.boxes().clear();
        if (c.answer) {
            // A second box would get the same answer.
            h.boxes().answer(c.answer);
            h.boxes().answer(c.answer);
        }
        // The user types into the active window.
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        h.whileDialogOpen = runModalDialog;
        QTest::keyClick(f.windowHandle(), c.key, c.modifiers);
        EXPECT_EQ(h.fileChoices.size(), c.fileDialogs);
        EXPECT_EQ(h.boxes().shown().size(), c.boxes) << h.boxes().texts().join('|').toStdString();
        EXPECT_EQ(downloads, c.downloads);
    }
}

TEST(KeyPreview, EnterInThePasswordFieldSendsThePasswordOnce)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.accessView().MaskEdit_Password->setFocus();
    ASSERT_EQ(f.focusWidget(), f.accessView().MaskEdit_Password);
    for (const char ch : QByteArray("SECRET"))
        QTest::keyClick(f.windowHandle(), ch);
    h.clearWire();
    h.whileDialogOpen = runModalDialog;
    QTest::keyClick(f.windowHandle(), Qt::Key_Return);
    h.run(20);
    EXPECT_EQ(h.wire().filter(QRegularExpression("^70 ")).size(), 1) << h.wire().join(' ').toStdString();
}
