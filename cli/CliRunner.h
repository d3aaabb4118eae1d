// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one command of qtx-cli against the controller session: asks the
// session for what the command needs, applies the window's access levels,
// answers the session's questions (--force is Ignore), prints the answer and
// decides the exit code.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "cli/CliCommandLine.h"
#include "cli/CliSession.h"
#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "cli/Report.h"
#include "settings/BackupStore.h"
#include "settings/SettingsDocument.h"

class Clock;
class Recorder;
class Timer;

struct CliStreams {
    std::function<void(const QString&)> out; // standard output
    std::function<void(const QString&)> err; // standard error
    bool errIsTerminal = false;
    // Where set, the progress goes here ("Up_loading", done, total) rather
    // than to a bar on standard error: several ports share one display.
    std::function<void(const QString& label, int done, int total)> progress = {};
};

class CliRunner : private CliSessionListener {
public:
    // `now` gives the wall-clock time of each watch line.
    CliRunner(const CliOptions& options, CliSession& session, Clock& clock, CliStreams streams,
              std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });
    ~CliRunner() override;

    // Starts the command; onDone follows once, when it has ended.
    void start();
    // Ctrl+C or a termination signal: a watch ends as it should, anything
    // else ends early.
    void interrupt();
    // SIGPIPE: the reader of standard output has gone; a watch ends.
    void outputClosed();

    // Standard output could not be written: the command ends with the file
    // code, as its answer is lost.
    void outputFailed(const QString& reason);

    std::function<void(ExitCode)> onDone;
    // Chooses and tries the port before the session uses it, once the map
    // files are read; the failure's text, or empty when it opens. Unset:
    // nothing to try (the simulated controller).
    std::function<QString()> tryPort;
    bool isDone() const { return ended_; }
    // The message the command ended with (standard error's), or empty.
    const QString& endMessage() const { return endMessage_; }
    // This controller's row of the record (--report), once the command has
    // ended with `code`.
    ReportRow reportRow(ExitCode code) const;
    // Where what a controller held is kept.
    QString backupFolder = BackupStore::DefaultFolder();
    // Where watch --csv - writes.
    int standardOutput = 1;
    // The preset list's items, so that a preset shows by its name; an index
    // beyond them shows as its number.
    QStringList presetNames;

    // Of the 22 words a download writes; for the message when it is cut short.
    static constexpr int kDownloadWords = 22;

private:
    bool connected(const ControllerInfo& info) override;
    void progress(int done, int total) override;
    bool ask(Question question, const QString& text) override;
    void note(const QString& text) override;
    void liveData(const QByteArray& answer, int commErrors) override;
    void settingsRead(const SettingsWords& words) override;
    void settingsBeforeWrite(const SettingsWords& words) override;
    void finished() override;
    void failed(SessionFailure failure) override;

    // A map file into `document`, values as they are; false, with the
    // command ended, when the file cannot be read.
    bool readMapFile(const QString& path, SettingsDocument& document);
    // write: false, with the command ended, when a setting of the file lies
    // outside its range.
    bool checkRanges();
    // compare: the file's settings beside `second`; prints the differences and ends.
    void compare(const SettingsDocument& second, const QString& secondCaption);
    void keepBackup(const SettingsWords& words);
    // Why the controller's access level forbids the command, or empty.
    QString accessRefusal(const ControllerInfo& info) const;
    QString controllerName() const;
    // How far a write came, as a line that begins with a line break; empty
    // for other commands.
    QString writeSummary() const;
    bool csvToStandardOutput() const;
    // write --dry-run: what the write would change in the controller; ends.
    void preview(const SettingsWords& controller);
    void end(ExitCode code, const QString& message = QString());

    CliOptions options_;
    CliSession& session_;
    Clock& clock_;
    CliStreams streams_;
    std::function<QDateTime()> now_;
    ProgressBar bar_;
    std::unique_ptr<Timer> watchEnd_;
    std::unique_ptr<Recorder> recorder_; // watch --csv
    ControllerInfo info_;
    // The map file of write and compare. The command line clamps nothing: a
    // file with settings outside their range is refused before it is written.
    SettingsDocument file_;
    bool verified_ = false; // write: the read-back matched
    bool ended_ = false;
    QString endMessage_;
    // For the record.
    QByteArray mapFileSha256_;            // of the map file read or saved
    QString backupPath_;                  // the backup kept
    std::vector<SettingChange> changes_;  // what the write changed, or would change
};
