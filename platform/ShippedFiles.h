// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the files shipped with the program are (the preset file,
// Language.ini, the quick-start guides): beside the executable first, as in a
// portable copy and on Windows, then in the install's share folder. The share
// folder is found relative to the executable, so a moved prefix still works.
#include <QString>
#include <QStringList>

// The CAN preset file, which every copy of the program ships.
inline const QString kPresetFileName = QStringLiteral("Can_preset_QTX.mmu");

class ShippedFiles {
public:
    ShippedFiles() = default;
    // Folders in the order they are searched.
    explicit ShippedFiles(const QStringList& folders);
    // For an executable in `executableDir`: that folder, then
    // `executableDir`/`shareFromExecutable` (e.g. "../share/qtx-tool").
    static ShippedFiles ForExecutableIn(const QString& executableDir, const QString& shareFromExecutable);

    bool isEmpty() const { return folders_.isEmpty(); }
    // Each with a trailing separator.
    const QStringList& folders() const { return folders_; }
    // `name` in the first folder that has it as a file; in the first folder
    // when none has it, so that a reader fails and reports as it always did.
    QString path(const QString& name) const;

private:
    QStringList folders_;
};
