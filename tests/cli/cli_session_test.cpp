// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli's commands on the controller session itself, in virtual time
// against the simulated dongle and controller: how each command ends, and
// what went over the line, when the controller refuses, asks or falls silent.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <memory>

#include "cli/CliOutput.h"
#include "cli/CliRunner.h"
#include "cli/SessionFactory.h"
#include "platform/Clock.h"
#include "sim/SimComPort.h"
#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "sim/Device.h"
#include "tests/cli/CliTestSupport.h"

using clitest::Command;

namespace {

// One command against the simulated controller, run until it ends.
struct Wired {
    VirtualClock clock;
    sim::Device device;
    SimComPort port{clock, device};
    std::unique_ptr<CliSession> session;
    std::unique_ptr<CliRunner> runner;
    QString out, err;
    std::optional<ExitCode> code;
    QString backupFolder = BackupStore::DefaultFolder();

    void start(const CliOptions& options)
    {
        session = CreateCliSession(clock, port, QStringLiteral("COM1"));
        runner = std::make_unique<CliRunner>(
            options, *session, clock,
            CliStreams{[this](const QString& t) { out += t; }, [this](const QString& t) { err += t; }},
            [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(0)); });
        runner->onDone = [this](ExitCode c) { code = c; };
        runner->backupFolder = backupFolder;
        runner->start();
    }
    bool runUntil(const std::function<bool()>& pred, qint64 limitMs = 20000)
    {
        return clock.runUntil(pred, limitMs);
    }
    bool finish(qint64 limitMs = 20000) { return runUntil([this] { return code.has_value(); }, limitMs); }
    // Requests of the controller with this first byte.
    int requests(char first) const
    {
        int n = 0;
        for (const sim::LogEntry& e : device.log())
            n += e.parity == Parity::Mark && e.request.startsWith(first) ? 1 : 0;
        return n;
    }
    std::string shown() const
    {
        return "exit " + (code ? std::to_string(ToInt(*code)) : std::string("none")) + "\nout: " + out.toStdString() +
               "\nerr: " + err.toStdString();
    }
};

// A map file of the simulator's settings with pump min and max changed.
QString MapFile(clitest::MapFileFolder& files, const QByteArray& identification)
{
    SettingsWords words = clitest::SimWords();
    words[2] = 0x0A55;
    return files.write(identification, words);
}

} // namespace

TEST(CliOnTheSession, EachCommandEndsAsTheControllerLetsIt)
{
    clitest::MapFileFolder files;
    const QString file = MapFile(files, "QTXAAC001");
    const QString newerFile = MapFile(files, "QTXABA001");
    const struct {
        const char* name;
        CliOptions options;
        std::function<void(sim::Device&)> prepare;
        ExitCode code;
        QString said;    // on standard output or standard error
        char neverSent; // a request that must not have gone out, or 0
    } cases[] = {
        {"info", Command(CliCommand::Info), {}, ExitCode::Success, "Serial number: QT240117", 0},
        {"info, no access", Command(CliCommand::Info), [](sim::Device& d) { d.accessWord = 16; }, ExitCode::Success,
         "Access level:  No Access to ECU (access word 16)", 'Z'},
        {"read, dashboard only", Command(CliCommand::Read, files.dir.filePath("r.Qtx")),
         [](sim::Device& d) { d.accessWord = 8; }, ExitCode::AccessLevel,
         "read refused by the access level of controller QT240117 (QTXAAC001): Display dashboard only", 'Z'},
        {"read, a newer controller", Command(CliCommand::Read, files.dir.filePath("r.Qtx")),
         [](sim::Device& d) { d.controllerId = "QTXABA001"; }, ExitCode::Identification,
         "ECU is newer then the PC software", 'Z'},
        {"lock, dashboard only", Command(CliCommand::Lock), [](sim::Device& d) { d.accessWord = 8; },
         ExitCode::Success, "Locked the program in controller QT240117 (QTXAAC001)", 0},
        {"lock, no access", Command(CliCommand::Lock), [](sim::Device& d) { d.accessWord = 16; },
         ExitCode::AccessLevel, "lock refused by the access level", 'L'},
        {"write", Command(CliCommand::Write, file), {}, ExitCode::Success, "Wrote the settings of", 0},
        {"write, no access", Command(CliCommand::Write, file), [](sim::Device& d) { d.accessWord = 16; },
         ExitCode::AccessLevel, "write refused by the access level", 'C'},
        {"write of a newer file", Command(CliCommand::Write, newerFile), {}, ExitCode::Identification,
         "Please download newer PC software", 'C'},
        {"write of a newer file, forced", Command(CliCommand::Write, newerFile, true), {}, ExitCode::Success,
         "Wrote the settings of", 0},
        {"write to a controller of another version", Command(CliCommand::Write, file),
         [](sim::Device& d) { d.controllerId = "QTX0AC001"; }, ExitCode::Identification,
         "The file does not match the current system!!!", 'C'},
        {"write to a controller of another version, forced", Command(CliCommand::Write, file, true),
         [](sim::Device& d) { d.controllerId = "QTX0AC001"; }, ExitCode::Success,
         "After downloading, upload data (System -> PC)", 0},
        {"a dongle of another model", Command(CliCommand::Info), [](sim::Device& d) { d.dongleId = "Q03CAN105"; },
         ExitCode::Dongle, "This CAN dongle version nr : Q03CAN105", 'S'},
        {"a silent controller", Command(CliCommand::Info), [](sim::Device& d) { d.controllerSilent = true; },
         ExitCode::Controller, "Communication is offline: no answer from the controller", 'S'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wired w;
        if (c.prepare)
            c.prepare(w.device);
        w.start(c.options);
        ASSERT_TRUE(w.finish()) << w.shown();
        EXPECT_EQ(w.code, c.code) << w.shown();
        EXPECT_TRUE((w.out + w.err).contains(c.said)) << w.shown();
        if (c.code != ExitCode::Success) {
            EXPECT_EQ(w.out, QString());
        }
        if (c.neverSent) {
            EXPECT_EQ(w.requests(c.neverSent), 0) << c.neverSent;
        }
    }
}

// Then, unless --no-verify, the four pages read back and compared.
TEST(CliOnTheSession, WriteWritesTheTwentyTwoWordsTheRestartAndReadsThemBack)
{
    const struct {
        const char* name;
        bool verify;
        int misstoredWord;
        ExitCode code;
        int pageReads; // the read before the write (kept as a backup), and the read-back
    } cases[] = {
        {"verified", true, -1, ExitCode::Success, 8},
        {"a word stored differently", true, 2, ExitCode::Verify, 8},
        {"--no-verify", false, 2, ExitCode::Success, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clitest::MapFileFolder files;
        Wired w;
        w.device.misstoredWord = c.misstoredWord;
        CliOptions options = Command(CliCommand::Write, MapFile(files, "QTXAAC001"));
        options.verify = c.verify;
        w.start(options);
        ASSERT_TRUE(w.finish()) << w.shown();
        EXPECT_EQ(w.code, c.code) << w.shown();
        EXPECT_EQ(w.requests('C'), 22);
        EXPECT_EQ(w.requests('R'), 1);
        EXPECT_EQ(w.requests('Z'), c.pageReads);
        EXPECT_EQ(w.device.words[2], c.misstoredWord == 2 ? 0x0A54 : 0x0A55);
        if (c.code == ExitCode::Verify) {
            EXPECT_TRUE(w.err.contains("max pump current : written 85")) << w.shown();
            EXPECT_TRUE(w.out.isEmpty()) << w.shown();
        } else {
            EXPECT_EQ(w.out.contains("verified, all 22 settings words match"), c.verify) << w.shown();
        }
    }
}

TEST(CliOnTheSession, AControllerFallingSilentEndsAWriteOrAWatchWithTheNoAnswerCode)
{
    // Silent after a few words, and after all but the last: a word short is
    // not completed.
    for (const int acknowledged : {5, 21}) {
        SCOPED_TRACE(acknowledged);
        clitest::MapFileFolder files;
        Wired write;
        write.start(Command(CliCommand::Write, MapFile(files, "QTXAAC001")));
        ASSERT_TRUE(write.runUntil([&] { return write.requests('C') == acknowledged; }));
        write.device.next(sim::Fault::Silent);
        ASSERT_TRUE(write.finish()) << write.shown();
        EXPECT_EQ(write.code, ExitCode::Controller) << write.shown();
        // The window's warning with the words the controller took, then why.
        EXPECT_TRUE(write.err.contains(QString("Download is not completed !!!\n         %1 of the 22 settings words "
                                               "are written to the ECU")
                                           .arg(acknowledged)))
            << write.shown();
        EXPECT_TRUE(write.err.contains(ErrorText("Communication is offline: no answer from the controller")))
            << write.shown();
        EXPECT_TRUE(write.err.contains(QString("%1 of the 22 settings words were written (acknowledged by the "
                                               "controller); the restart was not sent; the settings were not "
                                               "verified.")
                                           .arg(acknowledged)))
            << write.shown();
        EXPECT_FALSE(write.err.contains("All 22")) << write.shown();
    }

    Wired watch;
    watch.start(Command(CliCommand::Watch));
    ASSERT_TRUE(watch.runUntil([&] { return watch.out.count('\n') == 5; })) << watch.shown();
    watch.device.next(sim::Fault::Silent);
    ASSERT_TRUE(watch.finish()) << watch.shown();
    EXPECT_EQ(watch.code, ExitCode::Controller) << watch.shown();
    EXPECT_EQ(watch.out.count('\n'), 5);
}

// The words are in and the restart went out; then the link ends before the
// read-back could check them. The command ends (it used to wait for a
// read-back that never began) with the code of what ended the link, and says
// what was done.
TEST(CliOnTheSession, AWriteWhoseLinkEndsAfterTheRestartSaysTheWordsAreWrittenButNotVerified)
{
    const struct {
        const char* name;
        bool beforeRestartAnswer; // the fault before the restart's answer was produced
        sim::Fault fault;
        int count;
        ExitCode code;
        QString why;
        QString restart;
    } cases[] = {
        {"six spoiled live-data answers", false, sim::Fault::WrongLetter, 6, ExitCode::Controller,
         "the answers of the controller could not be read", "answered"},
        {"silent after the restart", false, sim::Fault::Silent, 1, ExitCode::Controller,
         "no answer from the controller", "answered"},
        {"the port vanishing after the restart's echo", false, sim::Fault::Vanish, 1, ExitCode::Port,
         "the port COM1 is gone: device vanished", "answered"},
        {"the restart unanswered", true, sim::Fault::Silent, 1, ExitCode::Controller,
         "no answer from the controller", "sent but not answered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clitest::MapFileFolder files;
        Wired w;
        w.start(Command(CliCommand::Write, MapFile(files, "QTXAAC001")));
        // A request's answer is made when the request arrives.
        ASSERT_TRUE(w.runUntil([&] { return w.requests(c.beforeRestartAnswer ? 'C' : 'R') == (c.beforeRestartAnswer ? 22 : 1); }));
        // A vanishing takes effect at once: it waits for the restart's echo
        // (and so strikes the read-back); the others strike the first poll,
        // before the read-back began.
        if (c.fault == sim::Fault::Vanish)
            w.clock.advance(10);
        w.device.next(c.fault, c.count);
        ASSERT_TRUE(w.finish()) << w.shown();
        EXPECT_EQ(w.code, c.code) << w.shown();
        EXPECT_TRUE(w.err.contains(c.why)) << w.shown();
        EXPECT_TRUE(w.err.contains("All 22 settings words were written; the restart was " + c.restart +
                                   "; the settings were not verified."))
            << w.shown();
        EXPECT_FALSE(w.err.contains("Download is not completed")) << w.shown();
        EXPECT_EQ(w.out, QString());
    }
}

TEST(CliOnTheSession, WatchSecondsCountFromTheFirstValue)
{
    // Three page reads go unanswered: the upload alone takes longer than
    // the watch's second, which must not be spent before a value came.
    Wired w;
    CliOptions options = Command(CliCommand::Watch);
    options.seconds = 1;
    w.start(options);
    ASSERT_TRUE(w.runUntil([&] { return w.requests('Z') == 1; }));
    w.device.next(sim::Fault::DropAnswer, 3);
    ASSERT_TRUE(w.finish()) << w.shown();
    EXPECT_EQ(w.code, ExitCode::Success) << w.shown();
    // About ten polls a second.
    EXPECT_GE(w.out.count('\n'), 8) << w.shown();
}

TEST(CliOnTheSession, APortVanishingUnderAWatchEndsItWithThePortCode)
{
    Wired w;
    w.start(Command(CliCommand::Watch));
    ASSERT_TRUE(w.runUntil([&] { return w.out.count('\n') == 3; })) << w.shown();
    w.device.next(sim::Fault::Vanish);
    ASSERT_TRUE(w.finish()) << w.shown();
    EXPECT_EQ(w.code, ExitCode::Port) << w.shown();
    EXPECT_TRUE(w.err.contains("Communication is offline: the port COM1 is gone: device vanished")) << w.shown();
}

TEST(CliOnTheSession, WatchAtDashboardOnlyShowsTheValuesUntilInterrupted)
{
    Wired w;
    w.device.accessWord = 8;
    w.start(Command(CliCommand::Watch));
    ASSERT_TRUE(w.runUntil([&] { return w.out.count('\n') == 3; })) << w.shown();
    w.runner->interrupt();
    EXPECT_EQ(w.code, ExitCode::Success);
    EXPECT_TRUE(w.out.startsWith("2024-03-05T14:07:09.000Z | Input voltage 13.")) << w.shown();
    EXPECT_EQ(w.requests('Z'), 0);
    EXPECT_EQ(w.err, QString());
}

// The controller's own identification is judged before anything is written,
// whichever way the write goes: with or without its backup, forced or not,
// verified or not.
TEST(CliOnTheSession, WriteJudgesTheControllerTheSameWayOnEveryPath)
{
    clitest::MapFileFolder files;
    const QString file = MapFile(files, "QTXAAC001");
    const struct {
        const char* name;
        bool force, backup, verify;
    } paths[] = {
        {"plain", false, true, true},         {"--no-backup", false, false, true},
        {"--no-verify", false, true, false},  {"--force", true, true, true},
        {"--no-backup --force", true, false, true}, {"--force --no-verify", true, true, false},
    };
    const struct {
        QByteArray controller;
        bool refusedUnlessForced, refused;
        const char* said;
    } controllers[] = {
        {"QTXABC001", true, false, "ECU is newer then the PC software"},
        {"QTXAAD001", true, true, "This version nr : QTXAAD001 with serialnumber : "},
        {"QRSAAC001", true, true, "This software is for QTX motormanagement systems only"},
        {"QTXAAC001", false, false, ""},
    };
    for (const auto& c : controllers) {
        for (const auto& p : paths) {
            SCOPED_TRACE(c.controller.toStdString() + " " + p.name);
            QTemporaryDir backups;
            Wired w;
            w.device.controllerId = c.controller;
            CliOptions options = Command(CliCommand::Write, file, p.force);
            options.backup = p.backup;
            options.verify = p.verify;
            w.backupFolder = backups.path();
            w.start(options);
            ASSERT_TRUE(w.finish()) << w.shown();
            const bool refused = c.refused || (c.refusedUnlessForced && !p.force);
            EXPECT_EQ(w.code, refused ? ExitCode::Identification : ExitCode::Success) << w.shown();
            EXPECT_TRUE(w.err.contains(c.said)) << w.shown();
            EXPECT_EQ(w.requests('C'), refused ? 0 : 22) << w.shown();
            // What the controller held is kept before any write, under its own identification.
            const std::vector<Backup> kept = BackupStore(backups.path()).backups();
            EXPECT_EQ(kept.size(), !refused && p.backup ? 1u : 0u) << w.shown();
            if (!kept.empty()) {
                QFile f(kept[0].path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QByteArray bytes = f.readAll();
                std::array<int, 32> held{};
                const auto initial = sim::Device::initialWords();
                std::copy(initial.begin(), initial.end(), held.begin());
                EXPECT_EQ(bytes, BuildMapFile(c.controller, held));
            }
        }
    }
}
