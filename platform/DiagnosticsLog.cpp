#include "platform/DiagnosticsLog.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <mutex>

QString DiagnosticsLogFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // XDG's state folder: logs are state, not settings or data.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/qtx-tool")) + QLatin1Char('/');
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qtx-tool/");
#endif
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
      files_(qMax(1, files)),
      file_(path_)
{
}

bool RotatingLog::rotate()
{
    file_.close();
    // name.log.(n-1) is dropped, each older one moves up, name.log becomes .1.
    QFile::remove(path_ + QLatin1Char('.') + QString::number(files_ - 1));
    for (int n = files_ - 2; n >= 1; --n)
        QFile::rename(path_ + QLatin1Char('.') + QString::number(n), path_ + QLatin1Char('.') + QString::number(n + 1));
    if (files_ > 1)
        QFile::rename(path_, path_ + QStringLiteral(".1"));
    else
        QFile::remove(path_);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool RotatingLog::append(const QByteArray& line)
{
    if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Append))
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
