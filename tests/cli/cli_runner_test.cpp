// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli's commands against a scripted session: what each asks of the
// session, the window's rules it applies (access levels, identification
// questions), what it prints and how it ends. Timing in virtual time.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include "cli/CliOutput.h"
#include "cli/CliRunner.h"
#include "harness/FileFaults.h"
#include "live/LiveLog.h"
#include "platform/Clock.h"
#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SettingsChanges.h"
#include "harness/TestFiles.h"
#include "sim/Device.h"
#include "tests/cli/CliTestSupport.h"

using clitest::Command;
using clitest::MapFileFolder;
using clitest::SimWords;

namespace {

// Records what the runner asks for; the test plays the session's part
// through the listener.
class ScriptedSession : public CliSession {
public:
    // Each request the runner makes is only recorded by name in calls, so a test can check which
    // requests were made and in what order; no reply comes until the test calls the listener
    // itself.
    void readInfo() override { calls << "readInfo"; }
    void readSettings() override { calls << "readSettings"; }
    void writeSettings(const QByteArray& identification, const SettingsWords& words, bool verify,
                       bool readFirst) override
    {
        // Both flags are folded into the recorded name, so one string comparison checks them. For
        // example, verify false and readFirst false record "writeSettings --no-verify
        // --no-backup". The last check of WriteEndsWithWhatTheReadBackFound expects exactly that
        // when the options turn off both verify and backup.
        calls << QString("writeSettings") + (verify ? "" : " --no-verify") + (readFirst ? "" : " --no-backup");
        // The identification and the words are kept so a test can compare them with the map file
        // the command was given.
        writtenIdentification = identification;
        writtenWords = words;
    }
    void watch() override { calls << "watch"; }
    void lockProgram() override { calls << "lockProgram"; }
    void close() override { calls << "close"; }
    // Returns whatever the test stored in progress. This lets a test set the count of acknowledged
    // words the runner reports, such as 4 of 22 before a Ctrl+C, apart from the progress events it
    // sent.
    WriteProgress writeProgress() const override { return progress; }
    // Exposes the base class's listener so the test can play the session's replies: connected,
    // note, ask, progress, settingsRead, settingsBeforeWrite, liveData, failed and finished.
    CliSessionListener& listener() { return *listener_; }

    // Default-constructed; tests set wordsAcknowledged directly before an interrupt or before a
    // write's record is taken.
    WriteProgress progress;
    QStringList calls;
    QByteArray writtenIdentification;
    // Value-initialised, so the words hold defined zeros until writeSettings stores the ones sent.
    SettingsWords writtenWords{};
};

// The runner's fixed "now". It makes backup file names, watch lines and report times the same on
// every run. The zone is a fixed offset of 3600 seconds.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9, 45), QTimeZone(3600));

// The fields are, in order, dongle id, identification, serial number and access word, as the
// expected texts show ("controller QT240117 (QTXAAC001)", dongleId "Q02CAN105"). The default
// access word 1 is let through by every command these tests connect with.
ControllerInfo Controller(const QByteArray& id = "QTXAAC001", int accessWord = 1)
{
    return {"Q02CAN105", id, "QT240117", accessWord};
}

// One command of qtx-cli, run to where the test takes it.
struct CommandRun {
    // Output goes into out and err instead of the real streams. terminal says whether standard
    // error is a terminal; the progress bar is drawn only when it is. The clock is virtual, so
    // time passes only when a test advances it.
    explicit CommandRun(CliOptions options, bool terminal = false, std::function<QString()> tryPort = {},
                        const std::function<void(CliRunner&)>& prepare = {})
    {
        runner = std::make_unique<CliRunner>(
            options, session, clock,
            CliStreams{[this](const QString& t) { out += t; }, [this](const QString& t) { err += t; }, terminal},
            [] { return kNow; });
        // A second end fails the test, so every run also checks that the runner ends exactly once;
        // code keeps the exit code of that end.
        runner->onDone = [this](ExitCode c) {
            EXPECT_FALSE(code.has_value()) << "ended twice";
            code = c;
        };
        // Empty by default. Tests that pass one either return a text, which the runner shows as
        // the reason a port could not be opened, or return an empty string and only record that a
        // port was tried.
        runner->tryPort = std::move(tryPort);
        // prepare runs before start. Settings such as presetNames or backupFolder are then in
        // place before the first request to the session.
        if (prepare)
            prepare(*runner);
        // start makes the command's first request at once, which is why tests can check
        // session.calls right after constructing a CommandRun.
        runner->start();
    }
    // Shorthand for the listener through which the test answers as the session.
    CliSessionListener& session_() { return session.listener(); }

    // These members are declared before runner, so they are built before the runner that refers to
    // them and destroyed after it. The stream lambdas capture this to write into out and err.
    VirtualClock clock;
    ScriptedSession session;
    QString out, err;
    // Empty while the command is still running; it is set by onDone.
    std::optional<ExitCode> code;
    std::unique_ptr<CliRunner> runner;
};

} // namespace

TEST(CliRunner, InfoPrintsWhatTheConnectionFoundWithTheSessionsWarnings)
{
    // Info needs no file; its only request is readInfo.
    CommandRun r(Command(CliCommand::Info));
    EXPECT_EQ(r.session.calls, QStringList{"readInfo"});
    // Information, whatever the access level.
    EXPECT_TRUE(r.session_().connected(Controller("QTXABA001", 16)));
    // The session's "\n\r" line break becomes a newline. The second line is indented by nine
    // spaces, the width of "qtx-cli: ", so it lines up under the first.
    r.session_().note("ECU is newer then the PC software\n\rplease download newer PC software");
    r.session_().finished();
    EXPECT_EQ(r.code, ExitCode::Success);
    // InfoText of the same ControllerInfo is what standard output must hold, nothing more.
    EXPECT_EQ(r.out, InfoText(Controller("QTXABA001", 16)));
    EXPECT_EQ(r.err, "qtx-cli: ECU is newer then the PC software\n         please download newer PC software\n");
    // After finished, the runner's last request is close.
    EXPECT_EQ(r.session.calls.last(), "close");
}

TEST(CliRunner, AccessLevelsRefuseAsInTheWindow)
{
    MapFileFolder files;
    const QString file = files.write("QTXAAC001", SimWords());
    // Each row gives a command, an access word and whether connected must refuse it. For example,
    // Read is refused at 16 and 8 but accepted at 4 and 0, and Write is refused at 12 but accepted
    // at 4.
    const struct {
        CliCommand command;
        int accessWord;
        bool refused;
    } cases[] = {
        {CliCommand::Read, 16, true},   {CliCommand::Read, 8, true},   {CliCommand::Read, 4, false},
        {CliCommand::Read, 0, false},   {CliCommand::Write, 16, true}, {CliCommand::Write, 12, true},
        {CliCommand::Write, 4, false},  {CliCommand::Watch, 16, true}, {CliCommand::Watch, 8, false},
        {CliCommand::Lock, 16, true},   {CliCommand::Lock, 8, false},  {CliCommand::Info, 31, false},
    };
    for (const auto& c : cases) {
        // The trace names the command and access word, so a failing row can be told apart inside
        // the loop.
        SCOPED_TRACE(CommandName(c.command).toStdString() + " " + std::to_string(c.accessWord));
        // One existing map file serves every command. For a read it is only the output path, and
        // nothing is saved because no settings ever arrive.
        CommandRun r(Command(c.command, file));
        // connected's result tells the session whether to go on; false means the runner refused
        // the controller.
        EXPECT_EQ(r.session_().connected(Controller("QTXAAC001", c.accessWord)), !c.refused);
        if (c.refused) {
            EXPECT_EQ(r.code, ExitCode::AccessLevel);
            // The refusal names the command, the serial number, the identification and the levels
            // decoded from the access word by UnpackAccessWord.
            EXPECT_EQ(r.err, ErrorText(CommandName(c.command) + " refused by the access level of controller "
                                                                "QT240117 (QTXAAC001): " +
                                       AccessLevelWords(UnpackAccessWord(c.accessWord))));
            EXPECT_EQ(r.session.calls.last(), "close");
        } else {
            // An accepted command waits for the session's next event, so it has not ended yet.
            EXPECT_FALSE(r.code.has_value());
        }
    }
}

TEST(CliRunner, ReadSavesTheSettingsAsTheWindowSavesThem)
{
    MapFileFolder files;
    // A path that does not exist yet; the read creates the file there.
    const QString path = files.dir.filePath("read.Qtx");
    CommandRun r(Command(CliCommand::Read, path));
    EXPECT_EQ(r.session.calls, QStringList{"readSettings"});
    ASSERT_TRUE(r.session_().connected(Controller()));
    SettingsWords read = SimWords();
    // Word 7 is given a non-zero value on purpose. The saved file must equal one built from
    // SimWords, so that value must not reach the file.
    read[7] = 0x1234; // a reserved word holds no setting and is saved as 0
    // A count above its total, with no terminal, must add nothing to err, as the check below
    // confirms.
    r.session_().progress(72, 66);
    r.session_().settingsRead(read);
    r.session_().finished();
    EXPECT_EQ(r.code, ExitCode::Success);
    EXPECT_EQ(r.out, "Read the settings of controller QT240117 (QTXAAC001) into " + path + "\n");
    EXPECT_EQ(r.err, QString()) << "no progress bar when standard error is no terminal";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const SettingsWords sim = SimWords();
    // BuildMapFile takes 32 entries. The settings words are copied into the front and the rest
    // stay zero.
    std::array<int, 32> expected{};
    std::copy(sim.begin(), sim.end(), expected.begin());
    EXPECT_EQ(f.readAll(), BuildMapFile("QTXAAC001", expected));

    // A file that cannot be written ends the command with the window's words.
    CommandRun bad(Command(CliCommand::Read, files.dir.filePath("missing/read.Qtx")));
    ASSERT_TRUE(bad.session_().connected(Controller()));
    bad.session_().settingsRead(read);
    // The command ends with File as soon as the settings arrive and cannot be saved, without
    // waiting for finished.
    EXPECT_EQ(bad.code, ExitCode::File);
    EXPECT_TRUE(bad.err.startsWith("qtx-cli: Error on saving data\n         " + files.dir.filePath("missing/read.Qtx")))
        << bad.err.toStdString();
    // finished comes after the end. It must not print the success line, and onDone's check would
    // catch a second end.
    bad.session_().finished(); // too late: nothing more is said
    EXPECT_EQ(bad.out, QString());
}

TEST(CliRunner, WriteSendsTheFilesWordsAndStopsAtTheSessionsQuestionsUnlessForced)
{
    MapFileFolder files;
    SettingsWords words = SimWords();
    // Word 2 is changed so the words sent can be told apart from SimWords.
    words[2] = 0x0A5A;
    const QString path = files.write("QTXAAC001", words);
    const QString newer = "ECU is newer then the PC software\n\rPlease download newer PC software";
    // The session's own texts, with their "\n\r" and "\r\r\n" breaks, are passed through ask and
    // shown on err.
    const QString mismatch = "The file does not match the current system!!!\r\r\nFile version nr  : QTXAAC001\r\r\n"
                             "System version nr: QTXBAC001";
    const struct {
        const char* name;
        std::optional<Question> question;
        QString text;
        bool force;
    } cases[] = {
        {"no question", std::nullopt, "", false},
        {"newer", Question::NewerController, newer, false},
        {"newer, forced", Question::NewerController, newer, true},
        {"does not match", Question::FileMismatch, mismatch, false},
        {"does not match, forced", Question::FileMismatch, mismatch, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument of Command sets --force.
        CommandRun r(Command(CliCommand::Write, path, c.force));
        // The file is read and handed to writeSettings before any connection, together with its
        // identification.
        ASSERT_EQ(r.session.calls, QStringList{"writeSettings"});
        EXPECT_EQ(r.session.writtenIdentification, "QTXAAC001");
        EXPECT_EQ(r.session.writtenWords, words);
        if (c.question) {
            // ask returns true, meaning go on, only when --force was given.
            EXPECT_EQ(r.session_().ask(*c.question, c.text), c.force);
            if (!c.force) {
                EXPECT_EQ(r.code, ExitCode::Identification);
                // Without --force the command ends with Identification. It shows the question and
                // a hint that --force would go on.
                EXPECT_EQ(r.err, ErrorText(c.text + "\n(--force goes on all the same)"));
                EXPECT_EQ(r.session.calls.last(), "close");
                continue;
            }
            // With --force the question is still shown on err, followed by "(going on: --force)",
            // and the write goes on.
            EXPECT_EQ(r.err, ErrorText(c.text + "\n(going on: --force)"));
        }
        // A download asks for no serial number.
        ASSERT_TRUE(r.session_().connected({"Q02CAN105", "", "", 1}));
        // 22 progress steps; with no terminal they add nothing to err.
        for (int done = 1; done <= 22; ++done)
            r.session_().progress(done, 22);
        r.session_().finished();
        EXPECT_EQ(r.code, ExitCode::Success);
        // The success line names the file but no serial number, since a download asks for none.
        EXPECT_EQ(r.out, "Wrote the settings of " + path + " into the controller\n");
    }
}

TEST(CliRunner, WriteEndsWithWhatTheReadBackFound)
{
    MapFileFolder files;
    const SettingsWords words = SimWords();
    const QString path = files.write("QTXAAC001", words);
    SettingsWords misstored = words;
    // Flips the lowest bit of word 17, the RPM CAN Id, so the read-back differs in one written
    // word.
    misstored[17] ^= 1;
    SettingsWords reservedOnly = words;
    // Word 8 is not among the 22 words written, so a difference there must still count as a match.
    reservedOnly[8] ^= 1; // not written, so not compared
    const struct {
        const char* name;
        SettingsWords readBack;
        ExitCode code;
        QString out, err;
    } cases[] = {
        {"equal", words, ExitCode::Success,
         "Wrote the settings of " + path + " into the controller: verified, all 22 settings words match\n", ""},
        {"an unwritten word differs", reservedOnly, ExitCode::Success,
         "Wrote the settings of " + path + " into the controller: verified, all 22 settings words match\n", ""},
        {"one word differs", misstored, ExitCode::Verify, "",
         ErrorText(QString("The settings read back from the controller differ from those written:\n") +
                   DescribeDifferences(ReadBackDifferences(words, misstored), "written", "read back").join('\n'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun r(Command(CliCommand::Write, path));
        ASSERT_EQ(r.session.calls, QStringList{"writeSettings"});
        ASSERT_TRUE(r.session_().connected({"Q02CAN105", "", "", 1}));
        r.session_().settingsRead(c.readBack);
        r.session_().finished();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // The listed difference must name the RPM CAN Id, the setting held in word 17.
        EXPECT_TRUE(c.err.isEmpty() || c.err.contains("RPM CAN Id")) << c.err.toStdString();
    }
    // With verify and backup both off, the single recorded request carries both flags.
    CliOptions unchecked = Command(CliCommand::Write, path);
    unchecked.verify = false;
    unchecked.backup = false;
    CommandRun r(unchecked);
    EXPECT_EQ(r.session.calls, QStringList{"writeSettings --no-verify --no-backup"});
}

// What the controller held, from a read or before a write, is kept in the
// backup folder; a folder that cannot be written is said and nothing stops.
TEST(CliRunner, ReadAndWriteKeepWhatTheControllerHeld)
{
    MapFileFolder files;
    const QString path = files.write("QTXAAC001", SimWords());
    SettingsWords held = SimWords();
    // Word 2 is changed so the backup can be shown to hold what the controller held rather than
    // the file's words.
    held[2] = 0x0B50;
    for (const CliCommand command : {CliCommand::Read, CliCommand::Write}) {
        SCOPED_TRACE(CommandName(command).toStdString());
        QTemporaryDir backups;
        // A read needs an output path to create, while a write needs an existing map file.
        CommandRun r(Command(command, command == CliCommand::Read ? files.dir.filePath("out.Qtx") : path));
        // backupFolder is set after start, and the subfolder "backups" does not exist yet; the
        // single backup found below shows it is made when settings arrive.
        r.runner->backupFolder = backups.filePath("backups");
        ASSERT_TRUE(r.session_().connected(Controller()));
        // A read keeps what it read. A write keeps what settingsBeforeWrite reports, which the
        // controller held before the new words were sent.
        if (command == CliCommand::Read)
            r.session_().settingsRead(held);
        else
            r.session_().settingsBeforeWrite(held);
        const std::vector<Backup> kept = BackupStore(r.runner->backupFolder).backups();
        ASSERT_EQ(kept.size(), 1u);
        // The backup's file name comes from the serial number and kNow, through
        // BackupStore::FileName.
        EXPECT_EQ(QFileInfo(kept[0].path).fileName(), BackupStore::FileName("QT240117", kNow));
        QFile f(kept[0].path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        bool ok = false;
        // The backup is a map file. Its identification and the words of page 1 are decoded to
        // check that word 2 holds 0x0B50.
        EXPECT_EQ(MapFileIdentification(bytes, &ok), "QTXAAC001");
        SettingsWords words{};
        PutPageWords(words, 1, MapFilePage(bytes, 1, &ok));
        EXPECT_EQ(words[2], 0x0B50);
        EXPECT_EQ(r.err, QString());
        // Keeping the backup does not end the command; it goes on to its own end.
        EXPECT_FALSE(r.code.has_value()) << "the command goes on";
    }
    CommandRun r(Command(CliCommand::Read, files.dir.filePath("out2.Qtx")));
    // path is a regular file, so a folder cannot be created below it.
    r.runner->backupFolder = path + "/backups"; // below a file: cannot be made
    ASSERT_TRUE(r.session_().connected(Controller()));
    r.session_().settingsRead(held);
    // The failure is only reported on err with the folder's path and a reason, and the read goes
    // on.
    EXPECT_TRUE(r.err.startsWith("qtx-cli: backup not kept in " + path + "/backups: ")) << r.err.toStdString();
    r.session_().finished();
    // The backup failure does not change the exit code: the read still ends with Success.
    EXPECT_EQ(r.code, ExitCode::Success);
}

// Two files need no controller; one file is set beside what the controller holds.
TEST(CliRunner, CompareListsTheDifferingSettingsAndExitsOneWhenThereAreAny)
{
    MapFileFolder files;
    const SettingsWords words = SimWords();
    SettingsWords other = words;
    other[17] ^= 1;
    const QString a = files.write("QTXAAC001", words);
    const QString b = files.write("QTXAAC001", other);
    const QString same = files.write("QTXAAC001", words);
    // The expected difference lines, built from the two file names, come from the same helpers the
    // runner uses.
    const QString line = DescribeDifferences(SettingDifferences(words, other), QFileInfo(a).fileName(),
                                             QFileInfo(b).fileName())
                             .join('\n');
    const struct {
        const char* name;
        QString second;
        std::optional<SettingsWords> controller;
        ExitCode code;
        QString out;
    } cases[] = {
        {"two equal files", same, std::nullopt, ExitCode::Success, "All settings are equal\n"},
        {"two files, one setting differs", b, std::nullopt, ExitCode::Different,
         line + "\n1 of the settings differ\n"},
        {"the controller, equal", "", words, ExitCode::Success, "All settings are equal\n"},
        {"the controller, one setting differs", "", other, ExitCode::Different,
         QString(line).replace(QFileInfo(b).fileName(), "controller") + "\n1 of the settings differ\n"},
        {"a second file that cannot be read", files.dir.filePath("none.Qtx"), std::nullopt, ExitCode::File, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliOptions options = Command(CliCommand::Compare, a);
        // An empty secondFile makes the compare read the controller instead.
        options.secondFile = c.second;
        QTemporaryDir backups;
        CommandRun r(options);
        // A temporary backup folder, so the compare's read of the controller is kept there and not
        // in the default folder.
        r.runner->backupFolder = backups.path();
        if (c.controller) {
            ASSERT_EQ(r.session.calls, QStringList{"readSettings"});
            ASSERT_TRUE(r.session_().connected(Controller()));
            r.session_().settingsRead(*c.controller);
        } else {
            // With two files, the controller is never read.
            EXPECT_FALSE(r.session.calls.contains("readSettings"));
        }
        // err is printed on failure to help explain an unexpected code.
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(CliRunner, WriteOfAFileThatCannotBeReadSaysWhyAndSendsNothing)
{
    MapFileFolder files;
    const QString fifo = files.dir.filePath("fifo.Qtx");
    // A named pipe with no writer; the runner must judge its type without opening it to read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        QString why;
    } cases[] = {
        {files.dir.filePath("none.Qtx"), "No such file or directory"},
        {files.writeBytes(QByteArray(75, '\0')), "75 bytes, too short for a map file of 210"}, // ends inside page 1
        {files.dir.path(), "Not a regular file but a folder"},
        {fifo, "Not a regular file but a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        bool portTried = false;
        // The port callback only records that it was called; it must not be.
        CommandRun r(Command(CliCommand::Write, c.path), false, [&portTried] {
            portTried = true;
            return QString();
        });
        EXPECT_EQ(r.code, ExitCode::File);
        // Every reason is shown after the path, under the "Error on reading file" line.
        EXPECT_EQ(r.err, ErrorText("Error on reading file\n" + c.path + ": " + c.why));
        // close is the only request: nothing is sent to a controller.
        EXPECT_EQ(r.session.calls, QStringList{"close"});
        EXPECT_FALSE(portTried) << "the file is judged before a port is chosen";
    }
}

TEST(CliRunner, AMapFileOfAnotherSizeIsUsedWithAWarning)
{
    MapFileFolder files;
    std::array<int, 32> w{};
    const SettingsWords sim = SimWords();
    std::copy(sim.begin(), sim.end(), w.begin());
    const QByteArray file = BuildMapFile("QTXAAC001", w);
    const struct {
        QByteArray bytes;
        qint64 size;
    } cases[] = {{file, 210}, {file + "x", 211}, {file + QByteArray(4000, 'x'), 4210}, {file.left(76), 76}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = files.writeBytes(c.bytes);
        CommandRun r(Command(CliCommand::Write, path));
        EXPECT_EQ(r.session.calls, QStringList{"writeSettings"});
        // Trailing bytes are ignored and the settings words are read as in a full-size file.
        EXPECT_EQ(r.session.writtenWords, sim);
        // Only a size other than 210 adds the warning, which gives the path and the actual length.
        EXPECT_EQ(r.err, c.size == 210 ? QString()
                                       : ErrorText(QString("warning: %1 is %2 bytes long, not the 210 of a map file")
                                                       .arg(path)
                                                       .arg(c.size)));
    }
}

// The window's controls would clamp such values; a write would put them in
// the controller as they are.
TEST(CliRunner, WriteRefusesSettingsOutsideTheirRangeBeforeThePortNamingEach)
{
    MapFileFolder files;
    SettingsWords words = SimWords();
    // Each value is one out of range. The expected message reports 65535 for the RPM CAN Id (range
    // 1...2047).
    words[17] = 65535;          // RPM CAN Id
    // High byte 100, low byte 255. The message reports 255 for pump current decrease (range
    // 0...100), so that setting is read from the low byte here.
    words[1] = 100 * 256 + 255; // pump current decrease
    // High byte 7, reported as Load input 7 (range 0...2).
    words[0] = 7 * 256;         // load input
    // The high byte becomes 0xF3, which is 243, and the low byte is kept. The message reports 243
    // (range 0...15) for the injection time flags.
    words[23] = 0xF300 | (words[23] & 0xFF); // the injection time flags
    const QString path = files.write("QTXAAC001", words);
    bool portTried = false;
    // --force does not let out-of-range settings through.
    CliOptions forced = Command(CliCommand::Write, path, true);
    CommandRun r(forced, false, [&portTried] {
        portTried = true;
        return QString();
    });
    EXPECT_EQ(r.code, ExitCode::File);
    // The lines follow the order of the words that hold them: 0, 1, 17 and 23.
    EXPECT_EQ(r.err, ErrorText(path + " holds settings outside their range; nothing is written:\n"
                                      "Load input : 7 (range 0...2)\n"
                                      "pump current decrease : 255 (range 0...100)\n"
                                      "RPM CAN Id: 65535 (range 1...2047)\n"
                                      "Injection time Type, Byteorder, Mode, Mode Format: 243 (range 0...15)"));
    EXPECT_EQ(r.session.calls, QStringList{"close"});
    // The settings are judged before a port is chosen, so the port callback is never called.
    EXPECT_FALSE(portTried);
    EXPECT_EQ(r.out, QString());
}

TEST(CliRunner, APortThatDoesNotOpenEndsBeforeTheSessionButAfterTheMapFile)
{
    MapFileFolder files;
    const QString good = files.write("QTXAAC001", SimWords());
    const struct {
        CliOptions options;
        ExitCode code;
        QString shown;
    } cases[] = {
        {Command(CliCommand::Info), ExitCode::Port, "no port"},
        {Command(CliCommand::Write, good), ExitCode::Port, "no port"},
        {Command(CliCommand::Write, files.dir.filePath("none.Qtx")), ExitCode::File,
         "Error on reading file\n" + files.dir.filePath("none.Qtx") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The callback returns a non-empty text, the reason the port could not be opened.
        CommandRun r(c.options, false, [] { return QStringLiteral("no port"); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, ErrorText(c.shown));
        // Nothing but close is asked of the session.
        EXPECT_EQ(r.session.calls, QStringList{"close"});
    }
}

TEST(CliRunner, SessionFailuresEndWithTheirCodesSayingWhatTheWindowLeavesUnsaid)
{
    // What the window says in a box the session has said already, through note().
    const struct {
        SessionFailure failure;
        ExitCode code;
        QString shown;
    } cases[] = {
        {SessionFailure::PortUnavailable, ExitCode::Port, ""},
        {SessionFailure::DongleSilent, ExitCode::Dongle, "Communication is offline: no answer from the CAN dongle"},
        {SessionFailure::DongleNotSupported, ExitCode::Dongle, ""},
        {SessionFailure::ControllerSilent, ExitCode::Controller,
         "Communication is offline: no answer from the controller"},
        {SessionFailure::ControllerNotSupported, ExitCode::Identification, ""},
        {SessionFailure::NewerController, ExitCode::Identification, ""},
        {SessionFailure::Declined, ExitCode::Identification, ""},
        {SessionFailure::AccessRefused, ExitCode::AccessLevel, "lock refused by the controller's access level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.failure));
        // Lock is used for every row; failed comes before connected, right after the lockProgram
        // request.
        CommandRun r(Command(CliCommand::Lock));
        r.session_().failed(c.failure);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.shown.isEmpty() ? QString() : ErrorText(c.shown));
        EXPECT_EQ(r.out, QString());
        // The session is still closed after each failure.
        EXPECT_EQ(r.session.calls, (QStringList{"lockProgram", "close"}));
    }
}

TEST(CliRunner, WatchPrintsALinePerAnswerForTheSecondsAskedCountedFromTheFirstValue)
{
    CliOptions o = Command(CliCommand::Watch);
    // The watch runs for two seconds.
    o.seconds = 2;
    CommandRun r(o);
    EXPECT_EQ(r.session.calls, QStringList{"watch"});
    // The watch has not started counting, so these 5000 ms must not end it.
    r.clock.advance(5000); // connecting takes none of the two seconds, nor does waiting for a value
    ASSERT_TRUE(r.session_().connected(Controller()));
    // Time between connecting and the first value does not count either.
    r.clock.advance(3000); // the upload
    QString lines;
    for (int i = 0; i < 19; ++i) {
        // Each answer is 30 bytes: "D", a byte with the count i, then 28 zero bytes, so every line
        // differs.
        const QByteArray answer = "D" + QByteArray(1, char(i)) + QByteArray(28, '\0');
        r.session_().liveData(answer, 0);
        // The expected line for each answer is built with WatchLine and the same kNow.
        lines += WatchLine(kNow, answer);
        // Answers come 100 ms apart, so after the 19th the clock is 1900 ms past the first value.
        r.clock.advance(100);
    }
    // 1999 ms after the first value the watch is still running.
    r.clock.advance(99);
    EXPECT_FALSE(r.code.has_value());
    // Exactly 2000 ms after the first value the watch ends with Success.
    r.clock.advance(1);
    EXPECT_EQ(r.code, ExitCode::Success);
    EXPECT_EQ(r.out, lines);
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.session.calls.last(), "close");
    // An answer after the end must not print a line.
    r.session_().liveData("D" + QByteArray(29, '\0'), 0);
    EXPECT_EQ(r.out, lines) << "nothing after the end";
}

TEST(CliRunner, AWatchWhoseRecordingCannotBeWrittenEndsWithTheFileCode)
{
    // The folder of the --csv file does not exist (a vanished drive).
    CliOptions o = Command(CliCommand::Watch);
    // The folder does not exist, so the recording cannot be created.
    o.csv = QStringLiteral("/nonexistent-qtx-folder/run.csv");
    CommandRun r(o);
    // connected returns false because the watch cannot start without its recording.
    EXPECT_FALSE(r.session_().connected(Controller())) << "the watch does not go on";
    EXPECT_EQ(r.code, ExitCode::File);
    EXPECT_TRUE(r.err.contains(QStringLiteral("The recording could not be started:"))) << r.err.toStdString();
    // The message names the file it could not create.
    EXPECT_TRUE(r.err.contains(QStringLiteral("run.csv"))) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.session.calls.last(), "close");
}

TEST(CliRunner, WatchCsvDashRecordsOntoStandardOutputInPlaceOfTheLines)
{
    int pipeFds[2] = {-1, -1};
    // Non-blocking, so the read below returns what has been written without waiting.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    CliOptions o = Command(CliCommand::Watch);
    // "-" sends the CSV recording to standard output.
    o.csv = QStringLiteral("-");
    CommandRun r(o);
    // The runner writes the recording to this descriptor, the pipe's write end.
    r.runner->standardOutput = pipeFds[1];
    ASSERT_TRUE(r.session_().connected(Controller()));
    r.session_().liveData("D" + QByteArray(29, '\0'), 0);
    // Lets a second of virtual time pass before the pipe is read.
    r.clock.advance(1000);
    char buffer[4096];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    const QByteArray written(buffer, int(qMax<ssize_t>(n, 0)));
    // The recording starts with LiveLog's header.
    EXPECT_TRUE(written.startsWith(LiveLogHeader().toUtf8())) << written.toStdString();
    // Two newlines: the header line and one line for the single answer.
    EXPECT_EQ(written.count('\n'), 2) << written.toStdString();
    // Watch lines would go through out; with the recording on standard output there are none.
    EXPECT_EQ(r.out, QString()) << "no watch lines among the recording's";
    EXPECT_EQ(r.err, QString());
    EXPECT_FALSE(r.code.has_value());
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(CliRunner, AClosedStandardOutputEndsAWatchWithTheFileCodeAndNothingElse)
{
    // SIGPIPE, as `qtx-cli watch | head` gets once head has read its lines.
    for (const QString csv : {"", "-"}) {
        SCOPED_TRACE(csv.toStdString());
        CliOptions o = Command(CliCommand::Watch);
        o.csv = csv;
        CommandRun watch(o);
        // A real descriptor for the runner to hold; it is closed at the end of each round.
        watch.runner->standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_TRUE(watch.session_().connected(Controller()));
        // Plays the notice that the reader of standard output has gone, as SIGPIPE tells a real
        // run.
        watch.runner->outputClosed();
        EXPECT_EQ(watch.code, ExitCode::File);
        // The watch ends with File and this one message.
        EXPECT_EQ(watch.err, ErrorText("write error: the standard output was closed"));
        EXPECT_EQ(watch.session.calls.last(), "close");
        ::close(watch.runner->standardOutput);
    }
    MapFileFolder files;
    CommandRun write(Command(CliCommand::Write, files.write("QTXAAC001", SimWords())));
    ASSERT_TRUE(write.session_().connected(Controller()));
    // The same notice during a write.
    write.runner->outputClosed();
    // A write goes on to its end, because stopping it halfway would leave the controller partly
    // written.
    EXPECT_FALSE(write.code.has_value()) << "a write goes on to its end";
}

TEST(CliRunner, AWatchCsvOntoAFifoNobodyReadsEndsAtOnceWithTheFileCode)
{
    // It used to wait in the open for a reader, deaf to Ctrl+C.
    QTemporaryDir dir;
    const QString path = dir.filePath("watch.csv");
    // A FIFO that nobody reads.
    FifoWithoutReader fifo(path);
    ASSERT_TRUE(fifo.ok());
    CliOptions o = Command(CliCommand::Watch);
    o.csv = path;
    CommandRun r(o);
    // connected returns false because the watch cannot start its recording.
    EXPECT_FALSE(r.session_().connected(Controller()));
    EXPECT_FALSE(fifo.released()) << "the watch waited for a reader";
    EXPECT_EQ(r.code, ExitCode::File);
    // The FIFO is refused by its type, so its open never has to wait for a reader.
    EXPECT_TRUE(r.err.contains("Not a regular file but a FIFO")) << r.err.toStdString();
    // The FIFO is not replaced by a regular file.
    EXPECT_FALSE(QFileInfo(path).isFile()) << "the FIFO is left as it was";
}

TEST(CliRunner, CtrlCEndsAWatchAsItShouldAndCutsAnythingElseShortSayingWhatIsLeft)
{
    CommandRun watch(Command(CliCommand::Watch));
    ASSERT_TRUE(watch.session_().connected(Controller()));
    // Ctrl+C is the normal way to end a watch with no --seconds, so it ends with Success and says
    // nothing.
    watch.runner->interrupt();
    EXPECT_EQ(watch.code, ExitCode::Success);
    EXPECT_EQ(watch.err, QString());

    MapFileFolder files;
    // terminal is true, so the progress bar is drawn on err.
    CommandRun write(Command(CliCommand::Write, files.write("QTXAAC001", SimWords())), true);
    ASSERT_TRUE(write.session_().connected(Controller()));
    for (int done = 1; done <= 5; ++done)
        write.session_().progress(done, 22);
    // Five progress events were sent, but the count of words written comes from writeProgress: 4.
    write.session.progress.wordsAcknowledged = 4; // the fifth is on its way
    write.runner->interrupt();
    // An interrupted write ends with Interrupted.
    EXPECT_EQ(write.code, ExitCode::Interrupted);
    // The bar's line is ended before the message, which says what was done.
    EXPECT_TRUE(write.err.endsWith("%\n" + ErrorText("interrupted\nDownload is not completed !!!\r\r\n"
                                                     "Please download the settings again !!!\n"
                                                     "4 of the 22 settings words were written (acknowledged by the "
                                                     "controller); the restart was not sent; the settings were not "
                                                     "verified.")))
        << write.err.toStdString();
    // The session is closed after the interrupt.
    EXPECT_EQ(write.session.calls.last(), "close");

    CommandRun info(Command(CliCommand::Info));
    // An interrupt before any connection only says "interrupted".
    info.runner->interrupt();
    EXPECT_EQ(info.code, ExitCode::Interrupted);
    EXPECT_EQ(info.err, ErrorText("interrupted"));
}

TEST(CliRunner, ProgressBarOnATerminalEndsBeforeTheAnswer)
{
    MapFileFolder files;
    // terminal is true, so the progress bar is drawn on err.
    CommandRun r(Command(CliCommand::Read, files.dir.filePath("bar.Qtx")), true);
    ASSERT_TRUE(r.session_().connected(Controller()));
    r.session_().progress(33, 66);
    r.session_().progress(66, 66);
    r.session_().settingsRead(SimWords());
    r.session_().finished();
    // Each update starts with "\r" to redraw the same line, and a newline ends the bar before
    // anything else is printed.
    EXPECT_EQ(r.err, "\r" + ProgressLine("Up_loading", 33, 66, ProgressBar::kWidth) + "\r" +
                         ProgressLine("Up_loading", 66, 66, ProgressBar::kWidth) + "\n");
    EXPECT_EQ(r.code, ExitCode::Success);
}

TEST(CliRunner, LockSaysWhichControllerItLocked)
{
    CommandRun r(Command(CliCommand::Lock));
    // Lock's only request is lockProgram.
    EXPECT_EQ(r.session.calls, QStringList{"lockProgram"});
    ASSERT_TRUE(r.session_().connected(Controller()));
    r.session_().finished();
    EXPECT_EQ(r.code, ExitCode::Success);
    // The success line names the serial number and the identification that were locked.
    EXPECT_EQ(r.out, "Locked the program in controller QT240117 (QTXAAC001)\n");
}

TEST(CliRunner, CompareNamesBothIdentificationsThePresetsAndWhatIsOutsideItsRange)
{
    MapFileFolder files;
    SettingsWords first = SimWords();
    // The high byte of word 16 picks the preset. Here 1 gives presets[1], "EMU Black".
    first[16] = 1 * 256; // preset 1
    SettingsWords second = first;
    // 2 gives presets[2], "Megasquirt".
    second[16] = 2 * 256;
    // The second file also holds an RPM CAN Id out of range, so it gets its own "Outside its
    // range" line.
    second[17] = 65535; // RPM CAN Id
    const QString a = files.write("QTXAAC001", first);
    // A different identification, so the first line of the output names both.
    const QString b = files.write("QTXABA001", second);
    const QString same = files.write("QTXAAC001", first);
    const QStringList presets = {"Generic", "EMU Black", "Megasquirt"};
    const QString nameA = QFileInfo(a).fileName(), nameB = QFileInfo(b).fileName();
    const struct {
        const char* name;
        QString second;
        std::optional<ControllerInfo> controller;
        QString out;
    } cases[] = {
        {"two files", b, std::nullopt,
         "Identification: " + nameA + " QTXAAC001, " + nameB + " QTXABA001\n" +
             "Msg preset values : " + nameA + " EMU Black, " + nameB + " Megasquirt\n" +
             "RPM CAN Id: " + nameA + " 640 ($280), " + nameB + " 65535 ($FFFF)\n" +
             "Outside its range in " + nameB + ": RPM CAN Id: 65535 (range 1...2047)\n" +
             "2 of the settings differ\n"},
        {"a controller of the same version", "", Controller(), "All settings are equal\n"},
        {"a controller of another version", "", Controller("QTXAAB002"),
         "Identification: " + nameA + " QTXAAC001, controller QTXAAB002\nAll settings are equal\n"},
        {"the same identification", same, std::nullopt, "All settings are equal\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliOptions options = Command(CliCommand::Compare, a);
        options.secondFile = c.second;
        // No backup, so the compares against a controller leave nothing behind.
        options.backup = false;
        // presetNames is set through prepare, so it is in place before start.
        CommandRun r(options, false, {}, [&presets](CliRunner& runner) { runner.presetNames = presets; });
        if (c.controller) {
            ASSERT_TRUE(r.session_().connected(*c.controller));
            // The controller answers the first file's settings, so only the identification can
            // differ.
            r.session_().settingsRead(first);
        }
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, QString());
    }
}

// A compare changes nothing in the controller: fifty of them must not push
// out the backup taken before a write.
TEST(CliRunner, CompareKeepsNoBackupTheNewestHoldsAlreadyAndNoneWithNoBackup)
{
    MapFileFolder files;
    const QString file = files.write("QTXAAC001", SimWords());
    SettingsWords changed = SimWords();
    changed[2] ^= 1;
    QTemporaryDir backups;
    const struct {
        const char* name;
        SettingsWords held;
        bool backup;
        size_t kept;
    } steps[] = {
        {"the first", SimWords(), true, 1},
        {"the same again", SimWords(), true, 1},
        {"other settings", changed, true, 2},
        {"the first settings again", SimWords(), true, 3},
        {"--no-backup", changed, false, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        CliOptions options = Command(CliCommand::Compare, file);
        options.backup = step.backup;
        // All steps share one folder; each new CommandRun points its runner at it through prepare.
        CommandRun r(options, false, {}, [&backups](CliRunner& runner) { runner.backupFolder = backups.path(); });
        ASSERT_TRUE(r.session_().connected(Controller()));
        r.session_().settingsRead(step.held);
        EXPECT_EQ(BackupStore(backups.path()).backups().size(), step.kept);
        EXPECT_EQ(r.err, QString());
    }
}

TEST(CliRunner, ABackupThatPushesOutTheOldestSaysSo)
{
    QTemporaryDir backups;
    BackupStore store(backups.path());
    QStringList earlier;
    // Fills the store with kKeptPerController backups dated 100 days back onward, one a day, so
    // earlier.first() is the oldest.
    for (int i = 0; i < BackupStore::kKeptPerController; ++i)
        earlier << store.save("QT240117", "QTXAAC001", SimWords(), kNow.addDays(-100 + i));
    MapFileFolder files;
    CommandRun r(Command(CliCommand::Read, files.dir.filePath("out.Qtx")), false, {},
                 [&backups](CliRunner& runner) { runner.backupFolder = backups.path(); });
    ASSERT_TRUE(r.session_().connected(Controller()));
    // The read's backup pushes out the oldest one, and err says which file was removed.
    r.session_().settingsRead(SimWords());
    EXPECT_EQ(r.err, ErrorText("backup " + QFileInfo(earlier.first()).fileName() +
                               " removed: the latest 50 of controller QT240117 (QTXAAC001) are kept"));
    // The controller still has 50 backups after the one that was removed.
    EXPECT_EQ(store.backupsOf("QT240117").size(), 50u);
}

// Its settings are nobody's: they must not mix with a real controller's
// backups, nor push them out.
TEST(CliRunner, TheSimulatedControllerKeepsNoBackupAndSaysSo)
{
    MapFileFolder files;
    for (const CliCommand command : {CliCommand::Read, CliCommand::Compare}) {
        SCOPED_TRACE(CommandName(command).toStdString());
        QTemporaryDir backups;
        CliOptions options =
            Command(command, command == CliCommand::Read ? files.dir.filePath("sim.Qtx") : files.write("QTXAAC001", SimWords()));
        // simulate marks the controller as simulated, so no backup is kept.
        options.simulate = true;
        // The folder "b" must not be created at all.
        CommandRun r(options, false, {}, [&backups](CliRunner& runner) { runner.backupFolder = backups.filePath("b"); });
        ASSERT_TRUE(r.session_().connected(Controller()));
        r.session_().settingsRead(SimWords());
        r.session_().finished();
        EXPECT_EQ(r.code, ExitCode::Success);
        // The read or compare still ends with Success, and err says why no backup was kept.
        EXPECT_EQ(r.err, ErrorText("simulated controller: no backup kept"));
        EXPECT_FALSE(QFileInfo::exists(backups.filePath("b")));
    }
}

TEST(CliRunner, LostStandardOutputEndsWithTheFileCode)
{
    CommandRun r(Command(CliCommand::Info));
    ASSERT_TRUE(r.session_().connected(Controller()));
    // Plays a failing write to standard output, with the system's reason.
    r.runner->outputFailed("No space left on device");
    EXPECT_EQ(r.code, ExitCode::File);
    EXPECT_EQ(r.err, ErrorText("write error on standard output: No space left on device"));
    EXPECT_EQ(r.session.calls.last(), "close");
    // finished after the end does not turn the exit code into Success.
    r.session_().finished(); // too late to count as success
    EXPECT_EQ(r.code, ExitCode::File);
}

TEST(CliRunner, ADryRunListsWhatAWriteWouldChangeAndWritesNothing)
{
    MapFileFolder files;
    SettingsWords words = SimWords();
    words[2] = 0x0A5A; // min pump current 10 %, max as the controller has it
    const QString path = files.write("QTXAAC001", words);
    const struct {
        const char* name;
        SettingsWords held;
        QString out;
    } cases[] = {
        {"the controller holds the file's settings", words,
         "Nothing would change: controller QT240117 (QTXAAC001) holds the settings of " + path +
             " already (dry run)\n"},
        {"one setting differs", SimWords(),
         DescribeChanges(ChangesBetween(RecordFromWords(SimWords()), RecordFromWords(words))).join('\n') +
             "\n1 of the settings of controller QT240117 (QTXAAC001) would change (dry run: nothing written)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir backups;
        CliOptions o = Command(CliCommand::Write, path);
        o.dryRun = true;
        // dryRun makes the write read the controller instead of writing it.
        CommandRun r(o);
        r.runner->backupFolder = backups.filePath("b");
        // A dry run asks only for readSettings, never writeSettings.
        EXPECT_EQ(r.session.calls, QStringList{"readSettings"});
        ASSERT_TRUE(r.session_().connected(Controller()));
        r.session_().settingsRead(c.held);
        EXPECT_EQ(r.code, ExitCode::Success);
        // Compared as standard strings so a mismatch prints readably.
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
        // After the read, the only other request is close.
        EXPECT_EQ(r.session.calls, (QStringList{"readSettings", "close"}));
        // The record of a dry run counts no words written.
        EXPECT_EQ(r.runner->reportRow(ExitCode::Success).wordsWritten, 0);
        // Kept as by a compare: what was read, once.
        EXPECT_EQ(BackupStore(r.runner->backupFolder).backups().size(), 1u);
    }
}

TEST(CliRunner, TheRecordOfAWriteNamesTheFileItsHashWhatChangedTheWordsAndTheBackup)
{
    MapFileFolder files;
    SettingsWords words = SimWords();
    words[17] = 0x0300; // RPM CAN Id
    const QString path = files.write("QTXAAC001", words);
    const QByteArray sha = QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex();
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "with a backup" : "--no-backup");
        QTemporaryDir backups;
        CliOptions o = Command(CliCommand::Write, path);
        // The same write is run with and without --no-backup.
        o.backup = backup;
        // Asking for a report makes the runner build a record of the write.
        o.report = files.dir.filePath("report.csv");
        CommandRun r(o);
        r.runner->backupFolder = backups.filePath("b");
        // What the controller held is needed for the record, backup or not.
        EXPECT_EQ(r.session.calls, QStringList{"writeSettings"});
        ASSERT_TRUE(r.session_().connected(Controller()));
        // What the controller held before the write; the record's changes are reckoned from these
        // words to the file's.
        r.session_().settingsBeforeWrite(SimWords());
        // The record takes its count of words written from writeProgress, here all 22.
        r.session.progress.wordsAcknowledged = 22;
        // The read-back equals the file's words, so the record is marked verified.
        r.session_().settingsRead(words);
        r.session_().finished();
        ASSERT_EQ(r.code, ExitCode::Success);
        const ReportRow row = r.runner->reportRow(*r.code);
        EXPECT_EQ(row.time, kNow);
        EXPECT_EQ(row.command, "write");
        EXPECT_EQ(row.dongleId, "Q02CAN105");
        EXPECT_EQ(row.serialNumber, "QT240117");
        EXPECT_EQ(row.mapFile, path);
        EXPECT_EQ(row.mapFileSha256, sha);
        // The 22 acknowledged words set in progress.
        EXPECT_EQ(row.wordsWritten, 22);
        EXPECT_EQ(row.verified, true);
        EXPECT_EQ(row.changes, ChangesBetween(RecordFromWords(SimWords()), RecordFromWords(words)));
        // Only word 17, the RPM CAN Id, differs from SimWords, so there is exactly one change.
        EXPECT_EQ(row.changes.size(), 1u);
        const std::vector<Backup> kept = BackupStore(r.runner->backupFolder).backups();
        ASSERT_EQ(kept.size(), backup ? 1u : 0u);
        // The record names the backup's path, or is left empty when none was kept.
        EXPECT_EQ(row.backup, backup ? kept[0].path : QString());
    }
}
