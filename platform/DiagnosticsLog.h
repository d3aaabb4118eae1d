// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The diagnostics log that a user can send to support: every message that
// Qt's logging lets through (the boxes shown, and what the link and the
// transfers report) goes, with its time, level and category, into a file in
// the user's state folder, as well as where it went before (standard error).
// The files are rotated (qtx-tool.log, .log.1, .log.2) and bounded in size.
// Debug messages (the bytes on the line) are off unless asked for with
// --debug or Qt's own logging rules (QT_LOGGING_RULES).
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <memory>

// Where qtx-tool's programs keep their logs: $XDG_STATE_HOME/qtx-tool, or
// ~/.local/state/qtx-tool, on Linux; the local application data folder
// elsewhere. With a trailing separator.
QString DiagnosticsLogFolder();

// One message as the log holds it: time, level, category, then the message;
// a message of several lines continues on indented lines.
QByteArray DiagnosticsLine(const QDateTime& time, QtMsgType type, const char* category, const QString& message);

// Qt logging rules for the log's level. Rules from QT_LOGGING_RULES and the
// logging configuration files take precedence over these.
QString DiagnosticsFilterRules(bool debug);

// A log file that is rotated before a line would take it past
// `maxFileBytes`: name.log becomes name.log.1, that one name.log.2, and so on
// up to `files` files in all; the oldest is dropped. Several processes may
// write one log: they rotate it one at a time, and each moves on to the new
// file once another has rotated it. Only a regular file is written.
class RotatingLog {
public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static constexpr int kFiles = 3;

    RotatingLog(const QString& folder, const QString& baseName, qint64 maxFileBytes = kMaxFileBytes,
                int files = kFiles);
    // The file written now, folder/baseName.log.
    const QString& path() const { return path_; }
    // Appends one line (cut to the file bound if it is longer); false when
    // the file cannot be written.
    bool append(const QByteArray& line);

private:
    bool rotate();
    // Whether the log's name still stands for the file open here.
    bool namesOpenFile() const;
    QString generation(int n) const;

    QString path_;
    qint64 maxFileBytes_;
    int files_;
    QFile file_;
};

// While it lives, every Qt message also goes to the log of `programName`
// (qtx-tool.log, qtx-cli.log) in `folder`, and debug messages of the qtx
// categories are on only with `debug`. Any main can make one; one at a time
// (a second replaces the first).
class DiagnosticsLog {
public:
    // Where the program's own messages (the qtx categories) go besides the
    // file: on to the earlier handler (standard error), or only into the
    // file, for a program whose standard error carries its own words.
    enum class Echo { ProgramMessages, QtMessagesOnly };

    explicit DiagnosticsLog(const QString& programName, bool debug, const QString& folder = DiagnosticsLogFolder(),
                            Echo echo = Echo::ProgramMessages);
    ~DiagnosticsLog();
    DiagnosticsLog(const DiagnosticsLog&) = delete;
    DiagnosticsLog& operator=(const DiagnosticsLog&) = delete;

    // Empty when the folder cannot be made or the file not opened: the
    // program runs on, its messages going where they went before.
    QString path() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    std::unique_ptr<RotatingLog> log_;
};
