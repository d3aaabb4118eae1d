// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs of F2 and F3 as they are set up before they are shown.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>

#include "app/MapFileDialog.h"
#include "settings/BackupStore.h"

#include <QUrl>

TEST(MapFileDialog, SaveAsksBeforeReplacingAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        bool save;
        QString title;
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode files;
    } cases[] = {
        {true, "Save as", QFileDialog::AcceptSave, QFileDialog::AnyFile},
        {false, "Open", QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QFileDialog dialog;
        SetUpMapFileDialog(dialog, c.save, dir.path() + '/', "noname.Qtx");
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog.acceptMode(), c.mode);
        EXPECT_EQ(dialog.fileMode(), c.files);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Quorvel Q-TX mapping (*.Qtx)"});
        EXPECT_EQ(dialog.defaultSuffix(), "Qtx");
        EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
        if (c.save) {
            EXPECT_EQ(dialog.selectedFiles().value(0), dir.filePath("noname.Qtx"));
        }
        EXPECT_EQ(dialog.sidebarUrls().contains(QUrl::fromLocalFile(BackupStore::DefaultFolder())), !c.save);
    }
}
