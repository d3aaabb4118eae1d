// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open and save dialogs of the map-file commands (F2, F3).
#include <QString>

class QFileDialog;
class QWidget;

// Title, filter, folder, default extension and proposed name. A save asks
// before it replaces an existing file; an open offers the backup folder as
// a place.
void SetUpMapFileDialog(QFileDialog& dialog, bool save, const QString& folder, const QString& defaultName);

// Draws the dialog at `ppi`, its columns and places too.
void ScaleMapFileDialog(QFileDialog& dialog, int ppi);

// Shows the dialog; the chosen path, empty when cancelled.
QString ChooseMapFile(QWidget* parent, bool save, const QString& folder, const QString& defaultName);

// Shows a file dialog set up by its caller as the map-file dialogs show
// theirs (the program's own, at `parent`'s scale); the chosen path, empty
// when cancelled.
QString RunFileDialog(QFileDialog& dialog, QWidget* parent);
