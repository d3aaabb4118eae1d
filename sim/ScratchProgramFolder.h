// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program folder for runs against qtx-sim on a pseudo-terminal: com.ini
// names a symlink in the folder, and the symlink can be repointed at another
// pty, so a restarted simulator keeps the same port name. The folder lies
// directly under /tmp because com.ini keeps only 20 characters of the name.
#include <QString>
#include <QTemporaryDir>

namespace sim {

class ScratchProgramFolder {
public:
    // `pattern` as for QTemporaryDir, e.g. "/tmp/qeXXXXXX".
    explicit ScratchProgramFolder(const QString& pattern);
    bool isValid() const { return dir_.isValid() && linkPath_.size() <= 20; }
    // With a trailing separator, as the program expects its folder.
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    const QString& linkPath() const { return linkPath_; }
    // Points the link at `target`, replacing any earlier target in one step.
    bool pointAt(const QString& target);
    // The link is gone: opening the port fails with "No such file or
    // directory" whatever has become of its last target. True when there is
    // no link afterwards.
    bool removeLink();
    bool writeComIni() const;

private:
    QTemporaryDir dir_;
    QString linkPath_;
};

} // namespace sim
