// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliRunner.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "access/AccessWord.h"
#include "cli/CliOutput.h"
#include "live/LiveLog.h"
#include "live/Recorder.h"
#include "platform/Files.h"
#include "platform/Timer.h"
#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SettingsChanges.h"

namespace {
// A map file is a few hundred bytes; what is longer is still hashed whole
// up to here, for the record.
constexpr qint64 kMapFileReadLimit = 1 << 20;

// Returns the digest as lowercase hex text, so the record holds 64 characters for the 32 bytes of
// SHA-256.
QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
} // namespace

// bar_ is built from streams_, not from the moved-from parameter `streams`; this works only
// because streams_ is declared before bar_ in the class, so it is already initialised.
CliRunner::CliRunner(const CliOptions& options, CliSession& session, Clock& clock, CliStreams streams,
                     std::function<QDateTime()> now)
    : options_(options), session_(session), clock_(clock), streams_(std::move(streams)), now_(std::move(now)),
      bar_(streams_.err, streams_.errIsTerminal)
{
    // From here on the session reports to this runner through the private CliSessionListener
    // overrides below.
    session_.setListener(this);
}

CliRunner::~CliRunner()
{
    // Unregisters so that the session cannot call back into a runner that is being destroyed.
    session_.setListener(nullptr);
}

// The checks run from cheapest to costliest: the map file, then its ranges, then the port, then
// the controller. Every early return has already called end(), so onDone still follows.
void CliRunner::start()
{
    // A map file that cannot be used needs no port or controller to say so.
    if ((options_.command == CliCommand::Write || options_.command == CliCommand::Compare) &&
        !readMapFile(options_.file, file_))
        return;
    // Runs only after readMapFile has filled file_, since it checks file_'s words.
    if (options_.command == CliCommand::Write && !checkRanges())
        return;
    // Here the second map file stands in for the controller. compare() ends the command itself,
    // and a second file that cannot be read ends it inside readMapFile.
    if (!NeedsController(options_)) {
        // Two map files: no controller.
        SettingsDocument second;
        if (readMapFile(options_.secondFile, second))
            compare(second, QFileInfo(options_.secondFile).fileName());
        return;
    }
    // With tryPort unset the failure text is empty and the command goes on; any non-empty text
    // ends it with the port code before the session is asked for anything.
    if (const QString failure = tryPort ? tryPort() : QString(); !failure.isEmpty()) {
        end(ExitCode::Port, failure);
        return;
    }
    // Each case only starts a session operation. Its results arrive later through connected,
    // progress, settingsRead, settingsBeforeWrite, finished or failed.
    switch (options_.command) {
    case CliCommand::Info: session_.readInfo(); break;
    case CliCommand::Read:
    case CliCommand::Compare: session_.readSettings(); break;
    // The last flag is set for --backup or --report. Both use the words handed to
    // settingsBeforeWrite: keepBackup stores them and changes_ is computed from them.
    case CliCommand::Write:
        // A dry run reads the controller as compare does, and writes nothing.
        if (options_.dryRun)
            session_.readSettings();
        else // the record names what the write changes: it needs what the controller held
            session_.writeSettings(file_.identification(), file_.words(), options_.verify,
                                   options_.backup || !options_.report.isEmpty());
        break;
    case CliCommand::Watch: session_.watch(); break;
    case CliCommand::Lock: session_.lockProgram(); break;
    // These commands end here with the usage code; start() sends nothing to the session for them.
    case CliCommand::Ports:
    case CliCommand::UdevRule:
    case CliCommand::DbcImport:
    case CliCommand::DbcExport:
        end(ExitCode::Usage, CommandName(options_.command) + QStringLiteral(" needs no controller"));
        break;
    }
}

// A map file that parses but has the wrong size is still used, with only a warning. A file that
// cannot be read or parsed ends the command with the file code and returns false.
bool CliRunner::readMapFile(const QString& path, SettingsDocument& document)
{
    // Only what the format holds is used; more tells a longer file.
    QString why;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMapFileReadLimit, &why);
    if (!bytes) {
        end(ExitCode::File, QStringLiteral("Error on reading file\n%1: %2").arg(path, why));
        return false;
    }
    // ParseMapFile giving nothing is reported as a file too short for kMapFileSize bytes.
    const std::optional<MapFileContents> contents = ParseMapFile(*bytes);
    if (!contents) {
        end(ExitCode::File, QStringLiteral("Error on reading file\n%1: %2 bytes, too short for a map file of %3")
                                .arg(path)
                                .arg(bytes->size())
                                .arg(kMapFileSize));
        return false;
    }
    // Read all the same, as the window reads it, but it may be no map file.
    if (bytes->size() != kMapFileSize)
        streams_.err(ErrorText(QStringLiteral("warning: %1 is %2 bytes long, not the %3 of a map file")
                                   .arg(path)
                                   .arg(QFileInfo(path).size())
                                   .arg(kMapFileSize)));
    // A file's document gets no serial number. The controller's documents built in settingsRead
    // get the controller's serial number.
    document.setWords(contents->words);
    document.setIdentification(contents->identification, QString());
    document.setFileName(path);
    // Only file_ is hashed, never the second file of a compare. A read that reached
    // kMapFileReadLimit bytes may be cut short, so it leaves mapFileSha256_ empty.
    if (&document == &file_ && bytes->size() < kMapFileReadLimit)
        mapFileSha256_ = Sha256(*bytes);
    return true;
}

// Each out-of-range setting becomes one line of the message, under a heading naming the file. Any
// such setting ends a write with the file code before a port is tried.
bool CliRunner::checkRanges()
{
    // The window's controls would clamp such values when the file is opened;
    // written as they are, the controller would take what no control allows.
    const std::vector<SettingOutOfRange> outside = file_.outOfRange();
    if (outside.empty())
        return true;
    QStringList lines;
    for (const SettingOutOfRange& o : outside)
        lines << DescribeOutOfRange(o);
    end(ExitCode::File, QStringLiteral("%1 holds settings outside their range; nothing is written:\n").arg(options_.file) +
                            lines.join(QLatin1Char('\n')));
    return false;
}

// The exit code depends only on the word differences. Out-of-range settings and a different
// identification are printed but still allow Success when no setting differs.
void CliRunner::compare(const SettingsDocument& second, const QString& secondCaption)
{
    const QString firstCaption = QFileInfo(options_.file).fileName();
    if (file_.identification() != second.identification())
        streams_.out(QStringLiteral("Identification: %1 %2, %3 %4\n")
                         .arg(firstCaption, DeviceText(file_.identification()), secondCaption,
                              DeviceText(second.identification())));
    // presetNames is passed so that a differing preset is described by its list name rather than
    // its index.
    const auto differences = SettingDifferences(file_.words(), second.words(), presetNames);
    for (const QString& line : DescribeDifferences(differences, firstCaption, secondCaption))
        streams_.out(line + QLatin1Char('\n'));
    // The cast gives both pairs the same type, const SettingsDocument* and QString, so the braced
    // list can be deduced. Without it, &file_ here is a non-const pointer and the two pairs would
    // not match.
    for (const auto& [document, caption] :
         {std::pair{static_cast<const SettingsDocument*>(&file_), firstCaption}, std::pair{&second, secondCaption}}) {
        for (const SettingOutOfRange& o : document->outOfRange())
            streams_.out(QStringLiteral("Outside its range in %1: %2\n").arg(caption, DescribeOutOfRange(o)));
    }
    if (differences.empty()) {
        streams_.out(QStringLiteral("All settings are equal\n"));
        end(ExitCode::Success);
    } else {
        // For example, three differing settings print "3 of the settings differ" and end with the
        // Different code.
        streams_.out(QStringLiteral("%1 of the settings differ\n").arg(differences.size()));
        end(ExitCode::Different);
    }
}

// Read, write and compare are refused at either "No Access" or "Dashboard only". Watch and lock
// are refused only at "No Access". Info is never refused.
QString CliRunner::accessRefusal(const ControllerInfo& info) const
{
    // As the window's keys at each level: "No Access to ECU" leaves nothing
    // but the options view, "Display dashboard only" the dashboard too.
    const AccessLevels levels = UnpackAccessWord(info.accessWord);
    bool refused = false;
    switch (options_.command) {
    case CliCommand::Read:
    case CliCommand::Write:
    case CliCommand::Compare: refused = levels.noAccess || levels.dashboardOnly; break;
    case CliCommand::Watch:
    case CliCommand::Lock: refused = levels.noAccess; break;
    case CliCommand::Info:
    case CliCommand::Ports:
    case CliCommand::UdevRule:
    case CliCommand::DbcImport:
    case CliCommand::DbcExport: break;
    }
    if (!refused)
        return QString();
    // The refusal names the command, the controller and every level that is set, as
    // AccessLevelWords lists them.
    return QStringLiteral("%1 refused by the access level of %2: %3")
        .arg(CommandName(options_.command), controllerName(), AccessLevelWords(levels));
}

// Reads info_, so it names the controller only after connected() has stored the info.
QString CliRunner::controllerName() const
{
    // A download asks for no serial number.
    if (info_.serialNumber.isEmpty())
        return QStringLiteral("the controller");
    // For example, serial "A1" and id "X" give "controller A1 (X)". DeviceText escapes any control
    // characters in either.
    return QStringLiteral("controller ") + DeviceText(info_.serialNumber) + QStringLiteral(" (") +
           DeviceText(info_.controllerId) + QLatin1Char(')');
}

// Returning false tells the session not to go on. That happens when the command has already ended,
// when access is refused, or when the CSV recording cannot start.
bool CliRunner::connected(const ControllerInfo& info)
{
    if (ended_)
        return false;
    // info_ is stored before the refusal check so that controllerName() in the refusal message
    // already names this controller.
    info_ = info;
    if (const QString refusal = accessRefusal(info); !refusal.isEmpty()) {
        end(ExitCode::AccessLevel, refusal);
        return false;
    }
    // The failed signal is connected before either start call, so any failure reported from then
    // on ends the watch with the file code.
    if (options_.command == CliCommand::Watch && !options_.csv.isEmpty()) {
        recorder_ = std::make_unique<Recorder>(clock_);
        // A full disk or a vanished folder ends the watch with the reason.
        QObject::connect(recorder_.get(), &Recorder::failed, [this](const QString& message) {
            end(ExitCode::File, message);
        });
        // "--csv -" records to the descriptor in standardOutput rather than to a file.
        const bool started = csvToStandardOutput()
                                 ? recorder_->startStream(standardOutput, QStringLiteral("standard output"), now_())
                                 : recorder_->startFile(options_.csv, now_());
        if (!started)
            return false;
    }
    return true;
}

// Progress goes to streams_.progress when it is set, otherwise to the bar on standard error.
void CliRunner::progress(int done, int total)
{
    if (ended_)
        return;
    // A write's own read first counts bytes, as any upload.
    const QString label = options_.command == CliCommand::Write && total == kDownloadWords
                              ? QStringLiteral("Down_loading")
                              : QStringLiteral("Up_loading");
    if (streams_.progress)
        streams_.progress(label, done, total);
    else
        bar_.show(label, done, total);
}

// Every question is treated alike; the Question argument is ignored. Without --force the command
// ends with the identification code and false is returned. With --force the text is noted and true
// is returned.
bool CliRunner::ask(Question, const QString& text)
{
    if (ended_)
        return false;
    // Where the window asks Cancel or Ignore, --force is Ignore.
    if (!options_.force) {
        end(ExitCode::Identification, text + QStringLiteral("\n(--force goes on all the same)"));
        return false;
    }
    note(text + QStringLiteral("\n(going on: --force)"));
    return true;
}

// The bar is finished before the message goes to standard error, as end() also does.
void CliRunner::note(const QString& text)
{
    if (ended_)
        return;
    bar_.finish();
    streams_.err(ErrorText(text));
}

// The timer is created once, on the first answer. For example, --seconds 10 gives 10000 ms before
// end(Success).
void CliRunner::liveData(const QByteArray& answer, int commErrors)
{
    if (ended_ || options_.command != CliCommand::Watch)
        return;
    if (options_.seconds && !watchEnd_) {
        // Counted from the first value, so that neither the connection nor a
        // slow upload takes any of it.
        watchEnd_ = std::make_unique<Timer>(clock_, QStringLiteral("watch end"), *options_.seconds * 1000,
                                            [this] { end(ExitCode::Success); });
        watchEnd_->setEnabled(true);
    }
    // JSON always goes to standard output. Text lines are left out when the CSV recording itself
    // writes to standard output.
    if (options_.format == WatchFormat::Json)
        streams_.out(WatchJson(now_(), answer, commErrors));
    else if (!csvToStandardOutput()) // else the recording's lines are the output
        streams_.out(WatchLine(now_(), answer));
    if (recorder_)
        recorder_->append(LiveValuesFromAnswer(answer, std::nullopt, commErrors));
}

// The meaning of this read depends on the command. For a dry-run write it is the controller's
// current state. For a real write it is the read-back to verify. For compare and read it is the
// answer itself.
void CliRunner::settingsRead(const SettingsWords& words)
{
    if (ended_)
        return;
    if (options_.command == CliCommand::Write && options_.dryRun) {
        preview(words);
        return;
    }
    // verified_ is set whether or not the read-back matches. On a mismatch end() has already run,
    // so the later finished() returns early and prints nothing.
    if (options_.command == CliCommand::Write) {
        const auto differences = ReadBackDifferences(file_.words(), words, presetNames);
        if (!differences.empty())
            end(ExitCode::Verify, QStringLiteral("The settings read back from %1 differ from those written:\n")
                                          .arg(controllerName()) +
                                      DescribeDifferences(differences, QStringLiteral("written"),
                                                          QStringLiteral("read back"))
                                          .join(QLatin1Char('\n')));
        verified_ = differences.empty();
        return;
    }
    // changes_ runs from the controller's record to the file's, the direction a write would take,
    // so the report shows it even for a compare.
    if (options_.command == CliCommand::Compare) {
        bar_.finish();
        keepBackup(words);
        SettingsDocument controller;
        controller.setWords(words);
        controller.setIdentification(info_.controllerId, QString::fromLatin1(info_.serialNumber));
        changes_ = ChangesBetween(controller.record(), file_.record(), presetNames);
        compare(controller, QStringLiteral("controller"));
        return;
    }
    // Info, watch and lock have no use for settings words.
    if (options_.command != CliCommand::Read)
        return;
    bar_.finish();
    keepBackup(words);
    // As the window saves what it read: the controller's identification,
    // and every setting (the reserved words 6-15 as 0).
    SettingsDocument read;
    read.setWords(words);
    read.setIdentification(info_.controllerId, QString::fromLatin1(info_.serialNumber));
    QString error;
    // The bytes are built a second time for the hash, which is taken only after the atomic write
    // succeeded.
    if (!WriteFileAtomically(options_.file, read.mapFileBytes(), &error))
        end(ExitCode::File, QStringLiteral("Error on saving data\n") + options_.file + QStringLiteral(": ") + error);
    else
        mapFileSha256_ = Sha256(read.mapFileBytes());
}

// A preview always ends with Success, whether or not anything would change. A compare ends with
// Different instead.
void CliRunner::preview(const SettingsWords& controller)
{
    bar_.finish();
    keepBackup(controller);
    changes_ = ChangesBetween(RecordFromWords(controller), file_.record(), presetNames);
    for (const QString& line : DescribeChanges(changes_))
        streams_.out(line + QLatin1Char('\n'));
    if (changes_.empty())
        streams_.out(QStringLiteral("Nothing would change: %1 holds the settings of %2 already (dry run)\n")
                         .arg(controllerName(), options_.file));
    else
        streams_.out(QStringLiteral("%1 of the settings of %2 would change (dry run: nothing written)\n")
                         .arg(changes_.size())
                         .arg(controllerName()));
    end(ExitCode::Success);
}

// Runs before a non-dry write changes anything. It keeps the controller's old words as a backup
// and records what the write is going to change.
void CliRunner::settingsBeforeWrite(const SettingsWords& words)
{
    if (ended_)
        return;
    bar_.finish();
    changes_ = ChangesBetween(RecordFromWords(words), file_.record(), presetNames);
    keepBackup(words);
}

// A backup that cannot be saved is only reported on standard error. backupPath_ then stays empty,
// and so does the report row's backup.
void CliRunner::keepBackup(const SettingsWords& words)
{
    if (!options_.backup)
        return;
    // The simulated controller's settings are nobody's: they never mix with,
    // nor push out, the backups of real controllers.
    if (options_.simulate) {
        streams_.err(ErrorText(QStringLiteral("simulated controller: no backup kept")));
        return;
    }
    BackupStore store(backupFolder);
    const QString serial = QString::fromLatin1(info_.serialNumber);
    // A compare or a dry run changes nothing: what the newest backup holds
    // already needs no second copy, which would push out an older one.
    const bool changesNothing =
        options_.command == CliCommand::Compare || (options_.command == CliCommand::Write && options_.dryRun);
    // For example, running compare twice on an unchanged controller keeps one backup. A real write
    // always saves, because the controller is about to change.
    if (changesNothing && store.newestHolds(serial, info_.controllerId, words))
        return;
    QString error;
    QStringList removed;
    backupPath_ = store.save(serial, info_.controllerId, words, now_(), &error, &removed);
    // A backup that cannot be kept is said, and the command goes on.
    if (backupPath_.isEmpty())
        streams_.err(ErrorText(QStringLiteral("backup not kept in %1: %2").arg(backupFolder, error)));
    // Each backup the store dropped to keep its per-controller limit is named on standard error.
    for (const QString& path : removed)
        streams_.err(ErrorText(QStringLiteral("backup %1 removed: the latest %2 of %3 are kept")
                                   .arg(QFileInfo(path).fileName())
                                   .arg(BackupStore::kKeptPerController)
                                   .arg(controllerName())));
}

// Prints the success line for info, read, write and lock. A compare has already ended in
// compare(), so the ended_ check returns first. Watch prints nothing here and ends with Success.
void CliRunner::finished()
{
    if (ended_)
        return;
    bar_.finish();
    switch (options_.command) {
    case CliCommand::Info: streams_.out(InfoText(info_)); break;
    case CliCommand::Read:
        streams_.out(
            QStringLiteral("Read the settings of %1 into %2\n").arg(controllerName(), options_.file));
        break;
    case CliCommand::Write:
        streams_.out(QStringLiteral("Wrote the settings of %1 into %2%3\n")
                         .arg(options_.file, controllerName(),
                              verified_ ? QStringLiteral(": verified, all 22 settings words match") : QString()));
        break;
    case CliCommand::Lock:
        streams_.out(QStringLiteral("Locked the program in %1\n").arg(controllerName()));
        break;
    case CliCommand::Watch:
    case CliCommand::Compare: // ended by its comparison
    case CliCommand::Ports:
    case CliCommand::UdevRule:
    case CliCommand::DbcImport:
    case CliCommand::DbcExport: break;
    }
    end(ExitCode::Success);
}

// For example, 0 acknowledged words give "No settings word was written." 15 give "15 of the 22 …".
// All 22 then report the restart as answered, sent but not answered, or not sent.
QString CliRunner::writeSummary() const
{
    if (options_.command != CliCommand::Write)
        return QString();
    const WriteProgress p = session_.writeProgress();
    if (p.wordsAcknowledged == 0)
        return QStringLiteral("\nNo settings word was written.");
    if (p.wordsAcknowledged < kDownloadWords)
        return QStringLiteral("\n%1 of the 22 settings words were written (acknowledged by the controller); the "
                              "restart was not sent; the settings were not verified.")
            .arg(p.wordsAcknowledged);
    return QStringLiteral("\nAll 22 settings words were written; the restart was %1; the settings were not verified.")
        .arg(p.restartAnswered ? QStringLiteral("answered")
             : p.restartSent   ? QStringLiteral("sent but not answered")
                               : QStringLiteral("not sent"));
}

// mid(1) drops writeSummary's leading line break when the summary is the whole message. For a
// non-write command that leaves an empty message, so end() prints nothing more.
void CliRunner::failed(SessionFailure failure)
{
    // The session has said what the window says; what the window leaves
    // unsaid (it only shows the dashboard offline) is said here, with how
    // far a write came.
    const QString done = writeSummary();
    switch (failure) {
    case SessionFailure::PortUnavailable: end(ExitCode::Port, done.mid(1)); break;
    case SessionFailure::PortLost:
        end(ExitCode::Port, QStringLiteral("Communication is offline: the port %1 is gone: %2")
                                    .arg(session_.portName(), session_.portError()) +
                                done);
        break;
    case SessionFailure::DongleSilent:
        end(ExitCode::Dongle, QStringLiteral("Communication is offline: no answer from the CAN dongle") + done);
        break;
    case SessionFailure::DongleUnreadable:
        end(ExitCode::Dongle,
            QStringLiteral("Communication is offline: the answers of the CAN dongle could not be read") + done);
        break;
    case SessionFailure::DongleNotSupported: end(ExitCode::Dongle, done.mid(1)); break;
    case SessionFailure::ControllerSilent:
        end(ExitCode::Controller, QStringLiteral("Communication is offline: no answer from the controller") + done);
        break;
    case SessionFailure::ControllerUnreadable:
        end(ExitCode::Controller,
            QStringLiteral("Communication is offline: the answers of the controller could not be read") + done);
        break;
    case SessionFailure::ControllerNotSupported:
    case SessionFailure::NewerController:
    case SessionFailure::Declined: end(ExitCode::Identification, done.mid(1)); break;
    // An access refusal adds no write summary.
    case SessionFailure::AccessRefused:
        end(ExitCode::AccessLevel, QStringLiteral("%1 refused by the controller's access level")
                                       .arg(CommandName(options_.command)));
        break;
    }
}

// The summary counts only acknowledged words. When a write stops between 1 and 21 words, the
// download warning is added with its "\r\r\n" line end, which ErrorText turns into separate
// indented lines.
void CliRunner::interrupt()
{
    if (ended_)
        return;
    if (options_.command == CliCommand::Watch) {
        end(ExitCode::Success);
        return;
    }
    // Only words the controller acknowledged count as written.
    const WriteProgress p = session_.writeProgress();
    if (options_.command == CliCommand::Write && p.wordsAcknowledged > 0 && p.wordsAcknowledged < kDownloadWords)
        end(ExitCode::Interrupted, QStringLiteral("interrupted\nDownload is not completed !!!\r\r\n"
                                                  "Please download the settings again !!!") +
                                       writeSummary());
    else
        end(ExitCode::Interrupted, QStringLiteral("interrupted") + writeSummary());
}

// For any command other than watch this is ignored; the command runs to its end.
void CliRunner::outputClosed()
{
    // A watch read through `| head`: nobody takes its lines any more. Any
    // other command goes on to its end (a write is not cut short by it).
    if (!ended_ && options_.command == CliCommand::Watch)
        end(ExitCode::File, QStringLiteral("write error: the standard output was closed"));
}

// "-" is the only value that means standard output; any other non-empty value is a file path.
bool CliRunner::csvToStandardOutput() const { return options_.csv == QLatin1String("-"); }

// Ends any command. end() ignores this if the command has already ended.
void CliRunner::outputFailed(const QString& reason)
{
    end(ExitCode::File, QStringLiteral("write error on standard output: ") + reason);
}

// ended_ is set before anything else, so callbacks raised while stopping the recorder or closing
// the session find the command ended and return. onDone is called last, and only once.
void CliRunner::end(ExitCode code, const QString& message)
{
    if (ended_)
        return;
    ended_ = true;
    endMessage_ = message;
    if (watchEnd_)
        watchEnd_->setEnabled(false);
    if (recorder_)
        recorder_->stop(); // a failure now ends nothing more: ended_ is set
    bar_.finish();
    if (!message.isEmpty())
        streams_.err(ErrorText(message));
    session_.close();
    if (onDone)
        onDone(code);
}

// Fields the command never reached stay as the row's defaults. For example, a dry-run write
// records 0 words written and leaves verified unset.
ReportRow CliRunner::reportRow(ExitCode code) const
{
    ReportRow row;
    row.time = now_();
    row.command = CommandName(options_.command);
    row.port = session_.portName();
    row.dongleId = info_.dongleId;
    row.controllerId = info_.controllerId;
    row.serialNumber = info_.serialNumber;
    row.mapFile = options_.file;
    row.mapFileSha256 = mapFileSha256_;
    row.code = code;
    if (options_.command == CliCommand::Write) {
        row.wordsWritten = options_.dryRun ? 0 : session_.writeProgress().wordsAcknowledged;
        if (!options_.dryRun)
            row.verified = verified_;
    }
    row.changes = changes_;
    row.backup = backupPath_;
    return row;
}
