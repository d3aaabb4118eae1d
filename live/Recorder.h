#pragma once
// Writes a recording: the header, then one line per accepted live-data answer.
// Lines are collected and written out and synced to the disk once a second,
// so a crash or a power cut loses at most the last second. A write that fails,
// a full disk or a file or folder that vanished stops the recording and is
// reported through failed(); the program goes on.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>

#include "live/LiveLog.h"
#include "platform/Timer.h"

class Clock;

class Recorder : public QObject {
    Q_OBJECT

public:
    explicit Recorder(Clock& clock, QObject* parent = nullptr);
    ~Recorder() override;

    // Creates a new file in `folder` (which must exist) named by the serial
    // number and `startTime`, and writes the header. An existing file is never
    // overwritten: "_2", "_3" ... is added to the name. Returns false and
    // reports through failed() when the file cannot be made.
    bool start(const QString& folder, const QString& serialNumber, const QDateTime& startTime);
    // The same into a file the caller names (a command line's --csv FILE),
    // which is replaced if it exists.
    bool startFile(const QString& path, const QDateTime& startTime);
    // One accepted answer: the line's times are the start time plus the time
    // since the start on the clock. Nothing happens while not recording.
    void append(const LiveValues& values);
    // Writes what is pending and closes the file.
    void stop();

    bool recording() const { return file_.isOpen(); }
    // For the indicator; both stay readable after a stop.
    QString filePath() const { return file_.fileName(); }
    QString fileName() const;
    qint64 elapsedMs() const;
    qint64 lineCount() const { return lines_; }

    static constexpr int kFlushMs = 1000;

signals:
    // The recording stopped on its own; the text is ready for a message box.
    void failed(const QString& message);

private:
    // Starts on the file opened (or not) by start() or startFile().
    bool begin(const QDateTime& startTime);
    // Writes and syncs the pending lines; flush() stops the recording when
    // that fails, writePending() returns the reason (empty: all written).
    bool flush();
    QString writePending();
    void fail(const QString& what, const QString& reason);

    Clock& clock_;
    Timer flushTimer_;
    QFile file_;
    QByteArray pending_;
    QDateTime startTime_;
    qint64 startMs_ = 0;
    qint64 stoppedElapsedMs_ = 0;
    qint64 lines_ = 0;
};
