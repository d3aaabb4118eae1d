// SPDX-License-Identifier: GPL-3.0-or-later
// F6: the settings on screen beside a map file or beside the controller.
#include <gtest/gtest.h>

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include "app/CompareView.h"
#include "harness/Harness.h"
#include "harness/ScopedEnv.h"
#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "app/views/RecordingView.h"
#include "app/views/OptionsView.h"

namespace {

QStringList differingRows(const CompareView& v)
{
    QStringList rows;
    for (int r = 0; r < v.Table_compare->rowCount(); ++r) {
        if (v.Table_compare->item(r, CompareView::SettingColumn)->data(CompareView::DiffersRole).toBool())
            rows << v.Table_compare->item(r, CompareView::SettingColumn)->text();
    }
    return rows;
}
} // namespace

TEST(CompareWindow, TheProgramsOwnWindowsOpenWithinALowScreen)
{
    // A screen lower than the compare list and narrower than the plot: both
    // are made to fit, not cut off at an edge.
    Harness::Options low;
    low.screen = QRect(0, 0, 800, 480);
    Harness h(low);
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    h.form().ShowComparison(h.form().settings().words(), QStringLiteral("same"));
    h.form().FormKeyDown(120, false); // F9
    ASSERT_NE(h.form().compareWindow(), nullptr);
    ASSERT_NE(h.form().recordingView().plotWindow(), nullptr);
    for (const QWidget* w : {static_cast<QWidget*>(h.form().compareWindow()), h.form().recordingView().plotWindow()}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        const QRect r = w->geometry();
        EXPECT_TRUE(low.screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(r.top(), 20) << "room for the title bar";
    }
    h.form().recordingView().plotWindow()->close();
}

TEST(CompareWindow, F6SetsTheScreenBesideAMapFileOrTheController)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    // The screen holds one change the controller does not have.
    f.optionsView().SpinEdit_Pump_max->setValue(f.optionsView().SpinEdit_Pump_max->value() - 5);
    const SettingsWords onScreen = f.settings().words();

    // A map file that differs from the screen in the RPM CAN identifier.
    std::array<int, 32> file{};
    std::copy(onScreen.begin(), onScreen.end(), file.begin());
    file[17] ^= 0x10;
    h.nextFile = h.dir() + "other.Qtx";
    QFile out(h.nextFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(BuildMapFile("QTXAAC001", file));
    out.close();

    h.boxes().answer(MsgNo); // a map file, not the controller
    f.FormKeyDown(117, false);
    // The question's buttons say what each does.
    ASSERT_FALSE(h.boxes().shown().isEmpty());
    const QMap<int, QString> captions = h.boxes().shown().last().captions;
    EXPECT_EQ(captions.value(MsgYes), "Read the &ECU");
    EXPECT_EQ(captions.value(MsgNo), "Choose a &map file");
    ASSERT_NE(f.compareWindow(), nullptr);
    EXPECT_TRUE(f.compareWindow()->isVisible());
    EXPECT_EQ(differingRows(*f.compareWindow()), QStringList{"RPM CAN Id"});
    EXPECT_EQ(f.compareWindow()->Table_compare->horizontalHeaderItem(CompareView::SecondColumn)->text(), "other.Qtx");

    // The controller, read on demand into an image of its own.
    h.clearWire();
    h.boxes().answer(MsgYes);
    f.FormKeyDown(117, false);
    ASSERT_TRUE(h.runUntil([&] { return Polling(h) && h.wire().contains("5A 00 1B 00 05 7A"); }, 5000))
        << h.wire().join(" | ").toStdString();
    EXPECT_EQ(differingRows(*f.compareWindow()), QStringList{"max pump current :"});
    EXPECT_EQ(f.compareWindow()->Table_compare->horizontalHeaderItem(CompareView::SecondColumn)->text(), "ECU");
    EXPECT_EQ(f.settings().words(), onScreen) << "the controls are left as they were";
}

TEST(CompareWindow, F6BesideTheControllerKeepsABackupOnlyOfSettingsNotKeptAlready)
{
    // Every compare reads the controller; backups of the same settings again
    // and again would push out the one taken before a write.
    QTemporaryDir data;
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data.path()));
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000));
    TForm1& f = h.form();
    const BackupStore store(BackupStore::DefaultFolder());
    const auto kept = [&] { return store.backupsOf(f.session().serialNumber()).size(); };
    const size_t afterUpload = kept();
    ASSERT_GE(afterUpload, 1u) << "the upload keeps one";
    const auto compareWithController = [&] {
        h.clearWire();
        h.boxes().answer(MsgYes);
        f.FormKeyDown(117, false);
        ASSERT_TRUE(h.runUntil([&] { return Polling(h) && h.wire().contains("5A 00 1B 00 05 7A"); }, 5000))
            << h.wire().join(" | ").toStdString();
    };
    compareWithController();
    compareWithController();
    EXPECT_EQ(kept(), afterUpload);
    h.device().words[2] ^= 0x0001; // the controller now holds something else
    compareWithController();
    EXPECT_EQ(kept(), afterUpload + 1);
}
