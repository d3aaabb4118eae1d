// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window while a download writes, or with edits on screen that
// are neither downloaded nor saved; and what closes with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "harness/Harness.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

namespace {

// Lists each visible top-level window as objectName:windowTitle, both to count them and to name
// them in failure messages.
QStringList visibleWindows()
{
    QStringList open;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            open << w->objectName() + ":" + w->windowTitle();
    }
    return open;
}
} // namespace

TEST(CloseQuestions, EditsOnScreenAskSaveDiscardOrCancel)
{
    const struct {
        const char* name;
        bool edit;
        int answer;     // to the question, when it is asked
        bool giveFile;  // the save dialog gets a file name
        bool closes;
        bool saved;
    } cases[] = {
        {"nothing edited", false, 0, false, true, false},
        {"Cancel", true, MsgCancel, false, false, false},
        {"No discards", true, MsgNo, false, true, false},
        {"Yes saves", true, MsgYes, true, true, true},
        {"Yes, save dialog cancelled", true, MsgYes, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Each case starts from a window whose poll is running and which has no edits.
        ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
        TForm1& f = h.form();
        h.boxes().clear();
        if (c.edit)
            f.optionsView().SpinEdit_Pump_max->setValue(f.optionsView().SpinEdit_Pump_max->value() - 1);
        // Zero queues no answer, since without an edit no question is asked.
        if (c.answer)
            h.boxes().answer(c.answer);
        // With an empty name the save dialog gives no file, so Yes ends in no save and the window
        // stays open.
        h.nextFile = c.giveFile ? h.dir() + "kept.Qtx" : QString();
        // FormCloseQuery returns whether the window may close.
        EXPECT_EQ(f.FormCloseQuery(), c.closes);
        EXPECT_EQ(h.boxes().shown().size(), c.edit ? 1 : 0) << h.boxes().texts().join('|').toStdString();
        if (c.edit) {
            EXPECT_TRUE(h.boxes().shown()[0].text.startsWith("The settings on screen were changed"));
        }
        // The file exists only where Yes was answered and the dialog got its name.
        EXPECT_EQ(QFile::exists(h.dir() + "kept.Qtx"), c.saved);
    }
}

TEST(CloseQuestions, AWindowClosedBeforeItWasShownAsksNothing)
{
    // As when a box at start-up is still open (a missing preset file) and the
    // window is closed from outside.
    Harness::Options hidden;
    // The window is never shown, so nothing counts as edited and closing asks nothing.
    hidden.show = false;
    Harness h(hidden);
    EXPECT_FALSE(h.form().settings().edited());
    EXPECT_TRUE(h.form().FormCloseQuery());
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
}

TEST(CloseQuestions, WhatWasDownloadedOpenedOrSavedIsNotAskedAbout)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    f.optionsView().SpinEdit_Pump_max->setValue(f.optionsView().SpinEdit_Pump_max->value() - 1);
    EXPECT_TRUE(f.settings().edited());
    f.transferMenu().sBitBtn_DownloadClick();
    // Waits until an "R" request has gone out and polling runs again.
    ASSERT_TRUE(h.runUntil([&] { return h.wire().contains("R") && Polling(h); }, 10000));
    EXPECT_FALSE(f.settings().edited()) << "downloaded";
    f.optionsView().SpinEdit_Pump_max->setValue(f.optionsView().SpinEdit_Pump_max->value() - 1);
    // Saving and opening use the same file name, so the open reads back what was just saved.
    h.nextFile = h.dir() + "saved.Qtx";
    f.sBitBtn_savefile_F3Click();
    EXPECT_FALSE(f.settings().edited()) << "saved";
    f.optionsView().SpinEdit_Pump_max->setValue(f.optionsView().SpinEdit_Pump_max->value() - 1);
    h.nextFile = h.dir() + "saved.Qtx";
    f.sBitBtn_openfile_F2Click();
    EXPECT_FALSE(f.settings().edited()) << "opened";
}

TEST(CloseQuestions, ADownloadThatIsWritingAsksFirst)
{
    // 0: Enter, which presses the default button.
    for (const int answer : {int(MsgNo), int(MsgYes), 0}) {
        Harness h;
        ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
        TForm1& f = h.form();
        f.transferMenu().sBitBtn_DownloadClick();
        ASSERT_TRUE(h.runUntil([&] { return f.session().transfers().downloadRunning(); }, 5000));
        h.boxes().clear();
        if (answer)
            h.boxes().answer(answer);
        // Only Yes closes, so the default button that Enter presses is not the one that closes
        // during a write.
        EXPECT_EQ(f.FormCloseQuery(), answer == MsgYes) << answer;
        ASSERT_EQ(h.boxes().shown().size(), 1);
        EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(h.boxes().shown()[0].text.contains("only part of the settings"));
    }
}

TEST(Closing, EveryOtherWindowClosesWithTheMainWindowAndTheProgramEnds)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    f.FormKeyDown(72, true); // ALT+H: shortcuts
    f.AdvSmoothStatusIndicator1Click(); // mode information
    f.Button_mmu_weergevenClick(); // preset grid
    f.ShowComparison(f.settings().words(), QStringLiteral("same"));
    f.FormKeyDown(120, false); // F9: plot
    const QStringList open = visibleWindows();
    // Six windows: the main one plus the five opened above.
    ASSERT_EQ(open.size(), 6) << open.join(" | ").toStdString();

    // The program's event loop ends once the last of its windows has closed.
    QTimer::singleShot(0, &f, [&f] { EXPECT_TRUE(f.close()); });
    // A five-second timer exits with 1, so exec() returns 0 only when the loop ended without it.
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QApplication::exit(1); });
    stillRunning.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "the program would still run";
    EXPECT_TRUE(visibleWindows().isEmpty()) << visibleWindows().join(" | ").toStdString();
}
