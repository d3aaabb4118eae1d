// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShippedFiles.h"

#include <QDir>
#include <QFileInfo>

ShippedFiles::ShippedFiles(const QStringList& folders)
{
    for (const QString& f : folders) {
        if (f.isEmpty())
            continue;
        folders_ << (f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
    }
}

ShippedFiles ShippedFiles::ForExecutableIn(const QString& executableDir, const QString& shareFromExecutable)
{
    const QDir exe(executableDir);
    return ShippedFiles({exe.absolutePath(), QDir::cleanPath(exe.absoluteFilePath(shareFromExecutable))});
}

QString ShippedFiles::path(const QString& name) const
{
    for (const QString& folder : folders_) {
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    }
    return folders_.isEmpty() ? name : folders_.first() + name;
}
