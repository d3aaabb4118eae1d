// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MapFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QSplitter>
#include <QUrl>

#include "settings/BackupStore.h"

#include "widgets/SkinScaling.h"

#include <algorithm>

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

void ScaleMapFileDialog(QFileDialog& dialog, int ppi)
{
    // The places beside the files: as wide as the widest name and its icon
    // need, at this scale. The width the dialog brings along is in pixels of
    // whatever scale the last one had.
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    const auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    const int needed = places ? places->sizeHintForColumn(0) + 2 * places->frameWidth() : 0;
    const int designed = qRound(std::max(needed, places ? places->sizeHint().width() : 0) * 96.0 / WindowPpi(&dialog));
    ScaleWindow(&dialog, ppi);
    if (splitter && places && splitter->count() == 2)
        splitter->setSizes({ScaledLength(&dialog, designed), splitter->widget(1)->sizeHint().width()});
}

QString ChooseMapFile(QWidget* parent, bool save, const QString& folder, const QString& defaultName)
{
    QFileDialog dialog(parent);
    SetUpMapFileDialog(dialog, save, folder, defaultName);
    return RunFileDialog(dialog, parent);
}

QString RunFileDialog(QFileDialog& dialog, QWidget* parent)
{
    // Our own dialog, not the desktop's: it wears the program's skin and scale.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (parent)
        ScaleMapFileDialog(dialog, WindowPpi(parent));
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The dialog keeps its columns for the next one (in the user's Qt
    // settings): in designed pixels, so that they do not grow at each use.
    ScaleWindow(&dialog, 96);
    return chosen ? dialog.selectedFiles().first() : QString();
}
