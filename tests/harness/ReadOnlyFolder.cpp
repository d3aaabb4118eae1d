// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/ReadOnlyFolder.h"

#include "harness/FileFaults.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool canCreateFileIn(const QString& folder)
{
    // Opening creates a real file named from the pattern. QTemporaryFile removes it again when
    // probe goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return probe.open();
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::geteuid() != 0) {
        // For a normal user, dropping write permission is enough to stop new files.
        chmodded_ = ::chmod(p.constData(), 0555) == 0;
        if (!chmodded_)
            why_ = SystemError("chmod");
    } else if (OwnMountNamespace(&why_)) {
        // The folder is bind-mounted onto itself so that this one mount can be remounted
        // read-only. A read-only flag on the first bind call is not applied, hence the second
        // step.
        mounted_ = ::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (!mounted_)
            why_ = SystemError("bind mount");
        else if (::mount(nullptr, p.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            why_ = SystemError("read-only remount");
    }
    // ok_ needs the change to have been made without error and a probe file to fail in fact.
    ok_ = (mounted_ || chmodded_) && why_.isEmpty() && !canCreateFileIn(path);
    if (why_.isEmpty() && !ok_)
        why_ = QStringLiteral("a file could still be created in %1").arg(path);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    const QByteArray p = QFile::encodeName(path_);
    // Only what the constructor did is undone: the bind mount is detached, or the mode goes back
    // to 0755.
    if (mounted_)
        ::umount2(p.constData(), MNT_DETACH);
    if (chmodded_)
        ::chmod(p.constData(), 0755);
}
