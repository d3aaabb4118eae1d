// SPDX-License-Identifier: GPL-3.0-or-later
// One dark skin for every window and dialog of the program, kept in one place.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QTableWidget>

#include "app/AuxWindows.h"
#include "app/SerialPortsDialog.h"
#include "harness/Harness.h"

TEST(Skin, EveryWindowAndDialogIsDark)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    QMessageBox box(QMessageBox::Warning, "qtx-tool", "Write Error File: sc.ini", QMessageBox::Ok, &f);
    QFileDialog files(&f, "Open", h.dir(), "Quorvel Q-TX mapping (*.Qtx)");
    files.setOption(QFileDialog::DontUseNativeDialog);
    SerialPortsDialog ports([] { return QList<SerialPortEntry>{}; }, &f);
    f.sBitBtn_options_F4Click();

    const struct {
        const char* window;
        QWidget* w;
        QPoint background; // a point where nothing but the window's own background shows
    } windows[] = {
        {"main window with the options view", &f, {300, 420}},
        {"message box", &box, {4, 4}},
        {"file dialog", &files, {4, 4}},
        {"preset grid", f.aux_.form9.get(), {500, 400}},
        {"shortcuts", &f.ShortcutsWindow(), {150, 259}},
        {"mode information", &f.ModeInformationWindow(), {400, 500}},
        {"serial ports", &ports, {4, 4}},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.window);
        const QImage picture = c.w->grab().toImage();
        EXPECT_LT(picture.pixelColor(c.background).lightness(), 100);
        EXPECT_GT(c.w->palette().color(QPalette::WindowText).lightness(), 180) << "light text on it";
        EXPECT_GT(c.w->palette().color(QPalette::Text).lightness(), 180);
        // The look is the skin's alone: no window or control brings its own.
        for (const QWidget* part : c.w->findChildren<QWidget*>())
            EXPECT_TRUE(part->styleSheet().isEmpty()) << part->objectName().toStdString();
    }
}
