// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ScratchProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "link/ComIni.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace sim {

ScratchProgramFolder::ScratchProgramFolder(const QString& pattern) : dir_(pattern)
{
    // The link's own name is unique too, so that nothing keyed on a port's
    // file name (lock files) is shared between runs side by side.
    if (dir_.isValid())
        linkPath_ = dir_.path() + QLatin1Char('/') + QFileInfo(dir_.path()).fileName().right(6);
}

bool ScratchProgramFolder::pointAt(const QString& target)
{
#ifdef Q_OS_UNIX
    const QByteArray next = (linkPath_ + QStringLiteral(".new")).toLocal8Bit();
    ::unlink(next.constData());
    if (::symlink(target.toLocal8Bit().constData(), next.constData()) != 0)
        return false;
    return std::rename(next.constData(), linkPath_.toLocal8Bit().constData()) == 0;
#else
    Q_UNUSED(target);
    return false;
#endif
}

bool ScratchProgramFolder::removeLink()
{
#ifdef Q_OS_UNIX
    return ::unlink(linkPath_.toLocal8Bit().constData()) == 0 || errno == ENOENT;
#else
    return false;
#endif
}

bool ScratchProgramFolder::writeComIni() const
{
    QFile f(dir_.filePath(QStringLiteral("com.ini")));
    return f.open(QIODevice::WriteOnly) && f.write(BuildComIni(linkPath_)) == 42;
}

} // namespace sim
