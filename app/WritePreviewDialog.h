// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a download would change in the controller, asked before it starts:
// each setting with the controller's value as last read and the value about
// to be written; "Write" goes on, "Cancel" sends nothing.
#include <QDialog>
#include <vector>

#include "settings/SettingsChanges.h"

class QLabel;
class QPushButton;
class QTableWidget;

class WritePreviewDialog : public QDialog {
    Q_OBJECT

public:
    // `changes` as ChangesBetween gives them; `controllerRead` false when the
    // controller's settings could not be read first, so nothing can be compared.
    WritePreviewDialog(const std::vector<SettingChange>& changes, bool controllerRead, QWidget* parent = nullptr);

    QLabel* summary = nullptr;
    QTableWidget* changeTable = nullptr;
    QPushButton* Button_Write = nullptr;
    QPushButton* Button_Cancel = nullptr;
};
