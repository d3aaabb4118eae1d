// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a recording: the header, then one line per accepted live-data answer.
// Lines are collected and written out and synced to the disk once a second,
// so a crash or a power cut loses at most the last second. A write that fails,
// a full disk or a file or folder that vanished stops the recording and is
// reported through failed(); the program goes on. Only a file the recorder
// made itself is ever removed, and nothing else than a regular file is
// opened by name.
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
    // which is replaced if it exists. Anything else than a regular file (a
    // device, a FIFO, a folder) is refused, and left as it is.
    bool startFile(const QString& path, const QDateTime& startTime);
    // The same onto an open descriptor (standard output), which is left open;
    // `name` stands for it in messages. A pipe or a terminal is not synced.
    bool startStream(int fd, const QString& name, const QDateTime& startTime);
    // One accepted answer: the line's times are the start time plus the time
    // since the start on the clock. Nothing happens while not recording.
    void append(const LiveValues& values);
    // Writes what is pending and closes the file.
    void stop();

    bool recording() const { return file_.isOpen(); }
    // For the indicator; both stay readable after a stop.
    QString filePath() const { return path_; }
    QString fileName() const;
    qint64 elapsedMs() const;
    // How far the file reaches: the time of its last line since the start
    // (0 before the first), which stands still while no answer comes.
    qint64 recordedMs() const { return lastLineMs_; }
    qint64 lineCount() const { return lines_; }

    static constexpr int kFlushMs = 1000;

signals:
    // The recording stopped on its own; the text is ready for a message box.
    void failed(const QString& message);

private:
    // Starts on the file opened by start(), startFile() or startStream(), or
    // reports `openError`.
    bool begin(const QDateTime& startTime, const QString& openError);
    // Writes and syncs the pending lines; flush() stops the recording when
    // that fails, writePending() returns the reason (empty: all written).
    bool flush();
    QString writePending();
    void fail(const QString& what, const QString& reason);

    Clock& clock_;
    Timer flushTimer_;
    QFile file_;
    QString path_;
    bool named_ = false;   // opened by its path, not handed over open
    bool made_ = false;    // by this recording: removed when not even its header could be written
    bool regular_ = false; // a file, not a pipe or a terminal: synced, cut back to whole lines
    QByteArray pending_;
    QDateTime startTime_;
    qint64 startMs_ = 0;
    qint64 stoppedElapsedMs_ = 0;
    qint64 lines_ = 0;
    qint64 lastLineMs_ = 0;
};
