/*
 * Finds why a path can't be read, in the system's words, without reading it. On Unix it opens
 * without blocking and asks fstat what kind of file it is; elsewhere it asks QFileInfo and tries
 * an open.
 */
#include "platform/ReadFailure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString ReadFailureReason(const QString& path)
{
#ifdef Q_OS_UNIX
    // Without blocking: a FIFO would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A failed open gives errno's own text, such as "No such file or directory" or "Permission
    // denied".
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    // These checks come after close, so the descriptor is closed on every path; a failed fstat
    // skips both checks.
    if (known && S_ISDIR(st.st_mode))
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    if (known && !S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
#else
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("Is a directory");
    if (info.exists() && !info.isFile())
        return QStringLiteral("not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
#endif
    // This is reached when nothing wrong is found, for example with a readable regular file.
    return QStringLiteral("it could not be read");
}
