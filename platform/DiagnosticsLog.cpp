// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DiagnosticsLog.h"

#include <QDir>
#include <QLoggingCategory>

#include <mutex>

#include "platform/Files.h"
#include "platform/UserFiles.h"

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#endif

QString DiagnosticsLogFolder()
{
    // Logs are state, not settings or data.
    return UserBaseFolder(UserBase::State) + QStringLiteral("/qtx-tool/");
}

QByteArray DiagnosticsLine(const QDateTime& time, QtMsgType type, const char* category, const QString& message)
{
    const char* level = "debug";
    switch (type) {
    case QtDebugMsg: break;
    case QtInfoMsg: level = "info"; break;
    case QtWarningMsg: level = "warning"; break;
    case QtCriticalMsg: level = "critical"; break;
    case QtFatalMsg: level = "fatal"; break;
    }
    // Any run of CR and LF (the boxes' "\r\r\n") is one line break. By hand:
    // a regular expression would bring its engine into the memory of every
    // program that logs.
    QString text;
    text.reserve(message.size());
    bool inBreak = false;
    for (const QChar c : message) {
        const bool lineEnd = c == u'\r' || c == u'\n';
        if (!lineEnd)
            text += c;
        else if (!inBreak)
            text += QStringLiteral("\n    ");
        inBreak = lineEnd;
    }
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() + level + ' '
           + (category && *category ? category : "default") + ": " + text.toUtf8() + '\n';
}

QString DiagnosticsFilterRules(bool debug)
{
    // Only our own categories go to debug: Qt's own would drown them.
    return debug ? QStringLiteral("*.debug=false\nqtx.*.debug=true") : QStringLiteral("*.debug=false");
}

// ------------------------------------------------------------ RotatingLog

RotatingLog::RotatingLog(const QString& folder, const QString& baseName, qint64 maxFileBytes, int files)
    : path_(QDir(folder).filePath(baseName + QStringLiteral(".log"))),
      maxFileBytes_(qMax<qint64>(1, maxFileBytes)),
      files_(qMax(1, files))
{
}

QString RotatingLog::generation(int n) const { return path_ + QLatin1Char('.') + QString::number(n); }

bool RotatingLog::namesOpenFile() const
{
#ifdef Q_OS_UNIX
    struct stat named {}, open {};
    return ::stat(QFile::encodeName(path_).constData(), &named) == 0 && ::fstat(file_.handle(), &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
#else
    return true;
#endif
}

bool RotatingLog::rotate()
{
#ifdef Q_OS_UNIX
    // One process rotates at a time. One that waited here while another
    // rotated finds the name on a new file: it only moves over to that one.
    ::flock(file_.handle(), LOCK_EX);
    if (!namesOpenFile()) {
        file_.close();
        return OpenRegularFile(path_, QIODevice::WriteOnly | QIODevice::Append, file_);
    }
    // Only the log's own files are moved or dropped; something else under one
    // of their names stops the rotation rather than being lost.
    for (int n = 0; n < files_; ++n) {
        struct stat st {};
        const QString name = n == 0 ? path_ : generation(n);
        if (::lstat(QFile::encodeName(name).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            file_.close();
            return false;
        }
    }
#endif
    // name.log.(n-1) is dropped, each older one moves up, name.log becomes .1.
    QFile::remove(generation(files_ - 1));
    for (int n = files_ - 2; n >= 1; --n)
        QFile::rename(generation(n), generation(n + 1));
    if (files_ > 1)
        QFile::rename(path_, generation(1));
    else
        QFile::remove(path_);
    file_.close(); // and with it the lock
    return OpenRegularFile(path_, QIODevice::WriteOnly | QIODevice::Append, file_);
}

bool RotatingLog::append(const QByteArray& line)
{
    // Another process writing the same log may have rotated it.
    if (file_.isOpen() && !namesOpenFile())
        file_.close();
    // Never a blocking open: a FIFO in the log's place would hang the program.
    if (!file_.isOpen() && !OpenRegularFile(path_, QIODevice::WriteOnly | QIODevice::Append, file_))
        return false;
    QByteArray bounded = line;
    if (bounded.size() > maxFileBytes_) {
        bounded.truncate(maxFileBytes_ - 1);
        bounded += '\n';
    }
    if (file_.size() > 0 && file_.size() + bounded.size() > maxFileBytes_ && !rotate())
        return false;
    const bool written = file_.write(bounded) == bounded.size();
    // Each line on disk at once: the log must hold what came before a crash.
    return file_.flush() && written;
}

// --------------------------------------------------------- DiagnosticsLog

namespace {
std::mutex logMutex;
DiagnosticsLog* activeLog = nullptr;
RotatingLog* activeFile = nullptr;
QtMessageHandler forwardTo = nullptr;
bool echoProgramMessages = true;
// A message raised while a message is written (by the writing itself) only
// goes on to the previous handler.
thread_local bool writing = false;
} // namespace

DiagnosticsLog::DiagnosticsLog(const QString& programName, bool debug, const QString& folder, Echo echo)
{
    if (QDir().mkpath(folder)) {
        log_ = std::make_unique<RotatingLog>(folder, programName);
        // The file is made now, so that a folder where it cannot be is known.
        if (!log_->append(QByteArray()))
            log_.reset();
    }
    QLoggingCategory::setFilterRules(DiagnosticsFilterRules(debug));
    std::lock_guard lock(logMutex);
    activeLog = this;
    activeFile = log_.get();
    echoProgramMessages = echo == Echo::ProgramMessages;
    // A log that replaces another hands on to where that one did.
    const QtMessageHandler before = qInstallMessageHandler(&DiagnosticsLog::handle);
    if (before != &DiagnosticsLog::handle)
        forwardTo = before;
}

DiagnosticsLog::~DiagnosticsLog()
{
    std::lock_guard lock(logMutex);
    if (activeLog != this)
        return;
    qInstallMessageHandler(forwardTo);
    QLoggingCategory::setFilterRules(QString());
    activeLog = nullptr;
    activeFile = nullptr;
    forwardTo = nullptr;
    echoProgramMessages = true;
}

QString DiagnosticsLog::path() const { return log_ ? log_->path() : QString(); }

void DiagnosticsLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler next = nullptr;
    if (!writing) {
        writing = true;
        std::lock_guard lock(logMutex);
        const bool programMessage = context.category && qstrncmp(context.category, "qtx.", 4) == 0;
        next = programMessage && !echoProgramMessages ? nullptr : forwardTo;
        if (activeFile)
            activeFile->append(DiagnosticsLine(QDateTime::currentDateTime(), type, context.category, message));
        writing = false;
    } else {
        next = forwardTo; // written by this thread while it holds the lock
    }
    if (next)
        next(type, context, message);
}
