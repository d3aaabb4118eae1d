#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool OpenRegularFile(const QString& path, QFile& file, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString notRegular = QStringLiteral("This is not a regular file.");
#ifdef Q_OS_UNIX
    // Opened without blocking (a FIFO would wait for a writer), then judged
    // by what was opened, not by an earlier look at the path.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegular);
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
#else
    file.setFileName(path);
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return fail(notRegular);
    return file.open(QIODevice::ReadOnly) || fail(file.errorString());
#endif
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes)
{
    QFile file;
    if (!OpenRegularFile(path, file))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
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
    if (done)
        done = file.commit();
    if (!done) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("Could not write all of %1").arg(path);
        file.cancelWriting(); // removes the temporary file if one was made
    }
    return done;
}
