// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the files that the program writes for its user live (com.ini, sc.ini,
// the options file): beside the program in a portable copy (the files it
// ships lie beside it) whose folder can be written, else in the user's
// configuration folder. An installed program keeps its folder clean even
// when root, who could write there, runs it.
// A file is read from where it would be written when it is there, else from
// the other place: a file beside an installed program is still read until a
// save puts its successor in the configuration folder, and that one is not
// hidden by the old one afterwards.
#include <QByteArray>
#include <QString>

#include <optional>

// The user's base folders, without a trailing separator. On Linux
// $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_STATE_HOME where they are
// absolute (a relative one is ignored, as the base-directory rules say), else
// ~/.config, ~/.local/share and ~/.local/state; elsewhere the platform's.
enum class UserBase { Config, Data, State };
QString UserBaseFolder(UserBase base);

// A folder as the user is shown it: under the home folder as "~/…", with the
// platform's separators.
QString FolderForDisplay(const QString& folder);

// The one file for the options that later features add, kept like com.ini.
inline const QString kOptionsFileName = QStringLiteral("qtx-tool.ini");

class UserFiles {
public:
    UserFiles(const QString& programFolder, const QString& configFolder);
    // For a program in `programFolder`: the configuration folder is the
    // platform's for qtx-tool (~/.config/qtx-tool on Linux), whichever of
    // the programs asks, so that they share their settings.
    static UserFiles ForProgramIn(const QString& programFolder);
    // The platform's configuration folder for qtx-tool.
    static QString DefaultConfigFolder();

    // Each with a trailing separator.
    const QString& programFolder() const { return programFolder_; }
    const QString& configFolder() const { return configFolder_; }

    // Whether the settings are written beside the program: a portable copy
    // whose folder can be written now.
    bool settingsBesideProgram() const;
    // Where `name` is read from, and where it is written.
    QString readPath(const QString& name) const;
    QString writePath(const QString& name) const;

    // At most `maxBytes` of `name`, as ReadRegularFile; nullopt when it is in
    // neither folder or cannot be read.
    std::optional<QByteArray> read(const QString& name, qint64 maxBytes) const;
    // Writes `name` completely or not at all (WriteFileAtomically), making
    // the configuration folder when it is the one written to.
    bool write(const QString& name, const QByteArray& bytes, QString* error = nullptr) const;

private:
    // Whether a file can be created in the program folder now (tried, not
    // judged by permission bits, which neither root nor a read-only mount
    // nor Windows' access lists follow).
    bool programFolderWritable() const;

    QString programFolder_;
    QString configFolder_;
};
