// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backups of what a controller held: every settings set read from one is
// kept as a map file in one folder, named by the controller's serial number
// and the time it was read, the latest 50 per controller. Latest by the time
// each was written, not by the name: a PC clock set back gives a new backup
// an older name than those before it.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

#include "settings/SettingsImage.h"

struct Backup {
    QString path;
    QString serialNumber; // as the name holds it (a very long one is cut)
    QDateTime taken;      // local time, to the second
    QDateTime written;    // when the file was last written
};

class BackupStore {
public:
    static constexpr int kKeptPerController = 50;

    // The folder is made when the first backup is written.
    explicit BackupStore(QString folder);
    // Where both programs keep them: qtx-tool/backups in the user's data
    // folder (~/.local/share on Linux).
    static QString DefaultFolder();
    const QString& folder() const { return folder_; }

    // Writes the settings and the controller's identification as a map file,
    // then removes that controller's oldest backups beyond the latest 50,
    // never the one just written; *removed, when given, gets their paths.
    // The path written; empty on failure, with *error filled when given.
    QString save(const QString& serialNumber, const QByteArray& identification, const SettingsWords& words,
                 const QDateTime& taken, QString* error = nullptr, QStringList* removed = nullptr);

    // Newest written first: every backup in the folder, or one controller's.
    std::vector<Backup> backups() const;
    std::vector<Backup> backupsOf(const QString& serialNumber) const;
    // Whether that controller's newest backup holds exactly these settings
    // and this identification.
    bool newestHolds(const QString& serialNumber, const QByteArray& identification, const SettingsWords& words) const;

    // "<serial>_<yyyy-MM-dd_HH-mm-ss>.Qtx", "_2", "_3" … before ".Qtx" for a
    // second backup of the same second. The serial number comes from the
    // controller: every character but letters, digits and '-' is written as
    // %XX (UTF-8), so the name can neither leave the folder nor be mistaken
    // for another controller's.
    static QString FileName(const QString& serialNumber, const QDateTime& taken, int sameSecond = 1);

private:
    std::vector<Backup> list(const QString* serialNumber) const;

    QString folder_;
};
