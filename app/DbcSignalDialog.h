// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chooses a signal of a DBC file, and which of the controller's three CAN
// signal definitions it fills. The messages are listed with their signals;
// what the file could not be read in is named below them.
#include <QDialog>
#include <optional>

#include "app/views/OptionsView.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTreeWidget;
struct DbcFile;

class DbcSignalDialog : public QDialog {
    Q_OBJECT

public:
    // `definition` is offered first (0 RPM, 1 injection time, 2 pump relay).
    explicit DbcSignalDialog(const DbcFile& file, int definition = 0, QWidget* parent = nullptr);

    // The chosen signal; none while a message or nothing is chosen.
    std::optional<DbcSignalChoice> choice() const;
    // Chooses the signal `signal` of the message `message`; false when the
    // file has none of that name.
    bool select(const QString& message, const QString& signal);

    QTreeWidget* signalTree = nullptr;
    QComboBox* definitionList = nullptr;
    QLabel* problems = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void updateOk();
};

// Shows the dialog for a DBC file's path chosen to read (save false) or to
// write; the path, empty when cancelled.
QString ChooseDbcFile(QWidget* parent, bool save, const QString& folder, const QString& defaultName);
