// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
bool failWith(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

#ifdef Q_OS_UNIX
QString notRegular(mode_t mode)
{
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return QStringLiteral("Not a regular file but %1").arg(QLatin1String(kind));
}
#endif

// False, with the reason, when `path` names something that is there and is
// not a regular file (links followed); a missing path passes.
bool missingOrRegular(const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return failWith(error, notRegular(st.st_mode));
    return true;
#else
    const QFileInfo info(path);
    return !info.exists() || info.isFile() || failWith(error, QStringLiteral("Not a regular file"));
#endif
}
} // namespace

bool OpenRegularFile(const QString& path, QIODevice::OpenMode mode, QFile& file, QString* error, bool* made)
{
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    const bool append = writing && mode.testFlag(QIODevice::Append);
    const QIODevice::OpenMode qtMode = (!writing ? QIODevice::ReadOnly
                                        : append ? QIODevice::WriteOnly | QIODevice::Append
                                                 : QIODevice::WriteOnly)
                                       | (mode & QIODevice::Unbuffered);
    if (made)
        *made = false;
    // Looked at before opening, as merely opening a device can act on it.
    if (!missingOrRegular(path, error))
        return false;
#ifdef Q_OS_UNIX
    // Opened without blocking (a FIFO would wait for its other end), then
    // judged again by what was opened, not by the earlier look at the path.
    const QByteArray name = QFile::encodeName(path);
    const int flags = (!writing ? O_RDONLY : append ? O_WRONLY | O_APPEND : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(name.constData(), writing ? flags | O_CREAT | O_EXCL : flags, 0666);
    const bool created = fd >= 0 && writing;
    if (fd < 0 && writing && errno == EEXIST)
        fd = ::open(name.constData(), flags | O_CREAT, 0666); // there already, or a link to make it through
    if (fd < 0)
        return failWith(error, qt_error_string(errno));
    struct stat st {};
    QString reason;
    if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = qt_error_string(errno);
    else if (!S_ISREG(st.st_mode))
        reason = notRegular(st.st_mode);
    else if (writing && !append && ::ftruncate(fd, 0) != 0)
        reason = qt_error_string(errno);
    else if (!file.open(fd, qtMode, QFileDevice::AutoCloseHandle))
        reason = file.errorString();
    if (!reason.isEmpty()) {
        ::close(fd);
        if (created)
            ::unlink(name.constData());
        return failWith(error, reason);
    }
    if (made)
        *made = created;
    return true;
#else
    if (made)
        *made = writing && !QFileInfo::exists(path);
    file.setFileName(path);
    return file.open(writing && !append ? qtMode | QIODevice::Truncate : qtMode) || failWith(error, file.errorString());
#endif
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error)
{
    QFile file;
    if (!OpenRegularFile(path, QIODevice::ReadOnly, file, error))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // A device or a FIFO would be replaced by a regular file (as root even
    // one of the system's), a folder is no file to save into.
    if (!missingOrRegular(path, error))
        return false;
    QSaveFile file(path);
    // Never fall back to writing the target in place: that is what could
    // leave a half-written file.
    file.setDirectWriteFallback(false);
    // Unbuffered, because a buffered QSaveFile takes a short write (full disk,
    // file size limit) for success and commits the truncated file; written
    // directly, every short write shows in the count.
    bool done = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    qint64 offset = 0;
    while (done && offset < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + offset, bytes.size() - offset);
        done = n > 0;
        offset += n;
    }
    QString refused;
    // What stands at the path may have changed while the file was written.
    if (done && !missingOrRegular(path, &refused))
        done = false;
    else if (done)
        done = file.commit();
    if (!done) {
        if (error)
            *error = !refused.isEmpty()                        ? refused
                     : file.error() != QFileDevice::NoError ? file.errorString()
                                                            : QStringLiteral("Could not write all of %1").arg(path);
        file.cancelWriting(); // removes the temporary file if one was made
    }
    return done;
}
