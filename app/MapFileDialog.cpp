// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MapFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "settings/BackupStore.h"

#include "widgets/SkinScaling.h"

void SetUpMapFileDialog(QFileDialog& dialog, bool save, const QString& folder, const QString& defaultName)
{
    dialog.setWindowTitle(save ? QStringLiteral("Save as") : QStringLiteral("Open"));
    dialog.setNameFilter(QStringLiteral("Quorvel Q-TX mapping (*.Qtx)"));
    dialog.setDirectory(folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("Qtx"));
    if (save && !defaultName.isEmpty())
        dialog.selectFile(defaultName);
    if (!save) {
        // What the controllers held is one click away, even before the first backup.
        const QString backups = BackupStore::DefaultFolder();
        QDir().mkpath(backups);
        dialog.setSidebarUrls(dialog.sidebarUrls() << QUrl::fromLocalFile(backups));
    }
}

QString ChooseMapFile(QWidget* parent, bool save, const QString& folder, const QString& defaultName)
{
    QFileDialog dialog(parent);
    SetUpMapFileDialog(dialog, save, folder, defaultName);
    // Our own dialog, not the desktop's: it wears the program's skin and scale.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (parent)
        ScaleWindow(&dialog, WindowPpi(parent));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
