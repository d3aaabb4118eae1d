// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Recorder.h"

#include <QDir>
#include <cerrno>
#include <QFileInfo>

#include "platform/Clock.h"
#include "platform/Files.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Pushes the file's data to the disk itself, so a power cut keeps it too.
bool SyncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

QString Message(const QString& what, const QString& path, const QString& reason)
{
    return QStringLiteral("Error on saving data\r\r\n%1\r\r\n%2\r\r\n%3").arg(what, QDir::toNativeSeparators(path), reason);
}
} // namespace

Recorder::Recorder(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), flushTimer_(clock, QStringLiteral("recording flush"), kFlushMs, [this] { flush(); })
{
}

Recorder::~Recorder()
{
    blockSignals(true); // a failure now has nobody left to tell
    stop();
}

bool Recorder::start(const QString& folder, const QString& serialNumber, const QDateTime& startTime)
{
    stop();
    const QFileInfo name(QDir(folder).filePath(LiveLogFileName(serialNumber, startTime)));
    // A second recording started within the same second gets a name of its own.
    for (int n = 1; n <= 99; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
        file_.setFileName(name.dir().filePath(name.completeBaseName() + suffix + QStringLiteral(".csv")));
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!file_.exists())
            break; // not a clash: the folder is missing or not writable
    }
    path_ = file_.fileName();
    named_ = true;
    made_ = regular_ = file_.isOpen();
    return begin(startTime, file_.errorString());
}

bool Recorder::startFile(const QString& path, const QDateTime& startTime)
{
    stop();
    path_ = path;
    named_ = true;
    QString error;
    regular_ = OpenRegularFile(path, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, file_,
                               &error, &made_);
    return begin(startTime, error);
}

bool Recorder::startStream(int fd, const QString& name, const QDateTime& startTime)
{
    stop();
    path_ = name;
    named_ = made_ = false;
    file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
#ifdef Q_OS_WIN
    regular_ = false;
#else
    struct stat st {};
    regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
#endif
    return begin(startTime, file_.errorString());
}

bool Recorder::begin(const QDateTime& startTime, const QString& openError)
{
    lines_ = 0;
    lastLineMs_ = 0;
    startTime_ = startTime;
    startMs_ = clock_.nowMs();
    stoppedElapsedMs_ = 0;
    if (!file_.isOpen()) {
        emit failed(Message(QStringLiteral("The recording could not be started:"), path_, openError));
        return false;
    }
    // The header goes out at once, so a folder that takes no data says so now.
    pending_ = LiveLogHeader().toUtf8();
    if (const QString reason = writePending(); !reason.isEmpty()) {
        fail(QStringLiteral("The recording could not be started:"), reason);
        // Made now and nothing in it: nothing to keep. What was there before
        // (a file the caller named) is not the recorder's to remove.
        if (made_)
            QFile::remove(path_);
        return false;
    }
    flushTimer_.setEnabled(true);
    return true;
}

void Recorder::append(const LiveValues& values)
{
    if (!recording())
        return;
    LiveLogRow row;
    row.elapsedMs = clock_.nowMs() - startMs_;
    row.time = startTime_.addMSecs(row.elapsedMs);
    row.values = values;
    pending_ += LiveLogLine(row).toUtf8();
    ++lines_;
    lastLineMs_ = row.elapsedMs;
}

void Recorder::stop()
{
    if (!recording() || !flush())
        return;
    stoppedElapsedMs_ = elapsedMs();
    flushTimer_.setEnabled(false);
    file_.close();
}

QString Recorder::fileName() const { return QFileInfo(path_).fileName(); }

qint64 Recorder::elapsedMs() const { return recording() ? clock_.nowMs() - startMs_ : stoppedElapsedMs_; }

bool Recorder::flush()
{
    if (!recording())
        return false;
    const QString reason = writePending();
    if (!reason.isEmpty())
        fail(QStringLiteral("The recording has stopped:"), reason);
    return reason.isEmpty();
}

QString Recorder::writePending()
{
    // On Linux an open file outlives its folder: look, or we would write on
    // into a file nobody can find.
    if (regular_ && named_ && !QFileInfo::exists(path_))
        return QStringLiteral("The file or its folder is gone.");
    const qint64 whole = regular_ ? file_.size() : 0;
    qsizetype done = 0;
    while (done < pending_.size()) {
        const qint64 n = file_.write(pending_.constData() + done, pending_.size() - done);
        if (n <= 0) {
            const QString reason = file_.errorString();
            if (regular_)
                file_.resize(whole); // no line cut in half at the end
            return reason;
        }
        done += n;
    }
    pending_.clear();
    // A pipe or a terminal has no disk to sync to.
    if (done > 0 && regular_ && !SyncToDisk(file_))
        return qt_error_string(errno);
    return QString();
}

void Recorder::fail(const QString& what, const QString& reason)
{
    stoppedElapsedMs_ = elapsedMs();
    flushTimer_.setEnabled(false);
    pending_.clear();
    file_.close();
    emit failed(Message(what, path_, reason));
}
