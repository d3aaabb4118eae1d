// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder in virtual time, writing real files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "harness/FileFaults.h"
#include "live/LiveAnswers.h"
#include "live/LiveLog.h"
#include "live/Recorder.h"
#include "platform/Clock.h"
#include "harness/TestFiles.h"

using namespace live_answers;

namespace {
// Each test builds one Rig: a temporary folder, a virtual clock the recorder reads its time from,
// and a list of every failed() text. The clock is declared before the recorder because members are
// built in declaration order and the recorder takes the clock in its constructor.
struct Rig {
    QTemporaryDir dir;
    VirtualClock clock;
    Recorder recorder{clock};
    // Every failed() text, in order of emission. Tests check its size to prove that a failure is
    // reported once and the recorder stays quiet afterwards.
    QStringList messages;
    Rig()
    {
        // Connected in the constructor, before any start, so that failures raised by start()
        // itself are caught too.
        QObject::connect(&recorder, &Recorder::failed, [this](const QString& m) { messages << m; });
    }
    // Wraps the words into an Answer and appends the live values derived from it. A missing
    // testOutput leaves that CSV column empty (",,0" in the expected lines), while 40 gives
    // ",40,4" together with four comm errors.
    void feed(const Words& w, std::optional<int> testOutput = std::nullopt, int commErrors = 0)
    {
        recorder.append(LiveValuesFromAnswer(Answer(w), testOutput, commErrors));
    }
};


// Builds the exact failed() text: the heading, the path and the reason joined by "\r\r\n", for
// example "Error on saving data", then "The recording has stopped:", then "standard output", then
// the EPIPE string.
QString Message(const char* what, const QString& path, const QString& reason)
{
    return QStringLiteral("Error on saving data\r\r\n%1\r\r\n%2\r\r\n%3").arg(QLatin1String(what), path, reason);
}
} // namespace

// Timestamps are StartTime plus the offset since start(), so 100 ms gives 07.223 and 4500 gives
// 11.623. Words convert as 1350 to 13.5, 1346 to 13.5, 1201 to 12.0, 4125 to 4.125 and 0xFFFB to
// -5. The low four status bits become the four flag columns, bit 0 first, so 0x0009 gives 1,0,0,1.
// Nothing is fed between 300 and 4500, so no filler lines appear and the gap shows only as the
// jump in elapsed time.
TEST(Recorder, ScriptedRunGivesTheExactLinesAndShowsTheLostLinkAsAGap)
{
    const struct {
        qint64 atMs; // since the start
        Words words;
        std::optional<int> testOutput;
        int commErrors;
    } script[] = {
        {100, {1350, 0, 22, 10, 0, 800, 1500, 0x0009}, std::nullopt, 0},
        {200, {1346, 0, 22, 12, 0, 850, 1520, 0x0001}, std::nullopt, 0},
        {300, {1344, 0, 23, 14, 0, 900, 1540, 0x0001}, std::nullopt, 0},
        // the link is lost for four seconds: the caller has nothing to feed
        {4500, {1201, 1800, 23, 50, 40, 3000, 4000, 0x0007}, 40, 4},
        {4600, {1199, 1810, 0xFFFB, 52, 40, 3100, 4125, 0x0003}, 40, 0},
    };
    const QByteArray expected = LiveLogHeader().toUtf8() +
                                "2026-11-01T14:03:07.223+01:00,0.100,13.5,0,22,10,0,800,1.500,1,0,0,1,,0\n"
                                "2026-11-01T14:03:07.323+01:00,0.200,13.5,0,22,12,0,850,1.520,1,0,0,0,,0\n"
                                "2026-11-01T14:03:07.423+01:00,0.300,13.4,0,23,14,0,900,1.540,1,0,0,0,,0\n"
                                "2026-11-01T14:03:11.623+01:00,4.500,12.0,1800,23,50,40,3000,4.000,1,1,1,0,40,4\n"
                                "2026-11-01T14:03:11.723+01:00,4.600,12.0,1810,-5,52,40,3100,4.125,1,1,0,0,40,0\n";
    // Run under a decimal-comma locale and a decimal-point locale, and both must give the same
    // bytes.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        Rig rig;
        // The clock is already at 2500, so the elapsed column must count from start() and not from
        // clock zero.
        rig.clock.advance(2500); // the program has run a while before
        ASSERT_TRUE(rig.recorder.start(rig.dir.path(), QStringLiteral("QT240117"), StartTime()));
        qint64 start = rig.clock.nowMs();
        qint64 lastLine = 0;
        for (const auto& s : script) {
            // Advances by the difference needed to land exactly on start + atMs, for example 2500
            // + 4500 - 2800 = 4200 ms before the fourth line.
            rig.clock.advance(start + s.atMs - rig.clock.nowMs());
            // recordedMs is the offset of the last line fed, not the clock. It is 0 before the
            // first line and stays 300 across the four-second gap.
            EXPECT_EQ(rig.recorder.recordedMs(), lastLine) << "stands still until the next line";
            rig.feed(s.words, s.testOutput, s.commErrors);
            lastLine = s.atMs;
        }
        EXPECT_EQ(rig.recorder.elapsedMs(), 4600);
        rig.recorder.stop();
        // Three more seconds after stop() must not move elapsedMs off 4600.
        rig.clock.advance(3000);
        EXPECT_FALSE(rig.recorder.recording());
        EXPECT_EQ(rig.recorder.elapsedMs(), 4600);
        EXPECT_EQ(rig.recorder.lineCount(), 5);
        // The name is the prefix, then the StartTime date, then its time with dashes.
        EXPECT_EQ(rig.recorder.fileName(), "QT240117_2026-11-01_14-03-07.csv");
        EXPECT_EQ(rig.recorder.filePath(), rig.dir.filePath("QT240117_2026-11-01_14-03-07.csv"));
        EXPECT_EQ(ReadAll(rig.recorder.filePath()), expected) << locale.name().toStdString();
        EXPECT_TRUE(rig.messages.isEmpty());
    }
    // Restores the C locale so that later tests in the same process are not formatted by the last
    // locale of the loop.
    QLocale::setDefault(QLocale::c());
}

// The header is on disk right after start(), and each fed line must reach the file within 1000 ms
// of being fed.
TEST(Recorder, TheFileHoldsEveryLineWithinASecond)
{
    Rig rig;
    ASSERT_TRUE(rig.recorder.start(rig.dir.path(), QStringLiteral("QT240117"), StartTime()));
    const QString path = rig.recorder.filePath();
    EXPECT_EQ(ReadAll(path), LiveLogHeader().toUtf8()); // the header at once
    QList<qint64> fedAt;
    for (int step = 1; step <= 47; ++step) {
        // 100 ms per step and 230 ms on every fifth step, so flush moments do not line up with
        // feeds.
        rig.clock.advance(step % 5 == 0 ? 230 : 100); // uneven, as answers come
        rig.feed({.voltage = 1200 + step});
        fedAt << rig.clock.nowMs();
        // Lines on disk, not counting the header.
        const qint64 onDisk = ReadAll(path).count('\n') - 1;
        // Lines fed at least 1000 ms ago, which must already be written.
        const qint64 due = std::count_if(fedAt.begin(), fedAt.end(), [&](qint64 t) { return t <= rig.clock.nowMs() - 1000; });
        EXPECT_GE(onDisk, due) << "at " << rig.clock.nowMs();
        EXPECT_LE(onDisk, fedAt.size());
    }
    rig.clock.advance(1000);
    // One more second with nothing fed flushes the rest.
    EXPECT_EQ(ReadAll(path).count('\n') - 1, fedAt.size());
    EXPECT_TRUE(rig.recorder.recording());
}

// Starting three times with the same prefix and StartTime must keep all three files, and the
// prefix must not lead outside the folder.
TEST(Recorder, NeverOverwritesAndStaysInItsFolder)
{
    Rig rig;
    ASSERT_TRUE(rig.recorder.start(rig.dir.path(), QStringLiteral("../QT/1"), StartTime()));
    rig.feed({.voltage = 1234});
    rig.recorder.stop();
    const QString first = rig.recorder.filePath();
    ASSERT_TRUE(rig.recorder.start(rig.dir.path(), QStringLiteral("../QT/1"), StartTime()));
    rig.recorder.stop();
    ASSERT_TRUE(rig.recorder.start(rig.dir.path(), QStringLiteral("../QT/1"), StartTime()));
    rig.recorder.stop();
    // Each dot and slash of "../QT/1" became an underscore, giving "___QT_1".
    EXPECT_EQ(QFileInfo(first).fileName(), "___QT_1_2026-11-01_14-03-07.csv");
    // The third start with the same name gets the suffix _3.
    EXPECT_EQ(rig.recorder.fileName(), "___QT_1_2026-11-01_14-03-07_3.csv");
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files).size(), 3);
    // The file sits directly in the given folder despite the "..".
    EXPECT_EQ(QFileInfo(rig.recorder.filePath()).absolutePath(), QFileInfo(rig.dir.path()).absoluteFilePath());
    EXPECT_EQ(ReadAll(first).count('\n'), 2); // the first recording kept its line
    EXPECT_TRUE(rig.messages.isEmpty());
}

// With an explicit path the old 5000-byte content is truncated, not appended to.
TEST(Recorder, AFileNamedByTheCallerIsReplaced)
{
    Rig rig;
    const QString path = rig.dir.filePath("watch.csv");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    // startFile takes the whole path rather than a folder and prefix.
    ASSERT_TRUE(rig.recorder.startFile(path, StartTime()));
    rig.clock.advance(250);
    rig.feed({.voltage = 1234, .status = 0x0001});
    rig.recorder.stop();
    EXPECT_EQ(ReadAll(path), LiveLogHeader().toUtf8() +
                                 "2026-11-01T14:03:07.373+01:00,0.250,12.3,0,0,0,0,0,0.000,1,0,0,0,,0\n");
    EXPECT_EQ(rig.recorder.fileName(), "watch.csv");
    EXPECT_TRUE(rig.messages.isEmpty());
}

TEST(Recorder, AFailedWriteStopsTheRecordingWithAMessage)
{
    const QString header = LiveLogHeader();
    const struct {
        const char* name;
        // Runs once the recording is going; returns what must stay in force
        // (a file-size limit) until the recorder has failed.
        std::function<std::shared_ptr<void>(Rig&)> spoil;
        // The heading expected in the failed() text.
        const char* what;
        QString reason;
    } cases[] = {
        {"disk full",
         [&](Rig&) { return std::make_shared<FileSizeLimit>(header.toUtf8().size() + 200); },
         "The recording has stopped:", qt_error_string(EFBIG)},
        {"folder gone",
         [](Rig& rig) {
             // Removes the recordings folder while the recorder still has its file open.
             QDir(QFileInfo(rig.recorder.filePath()).absolutePath()).removeRecursively();
             return std::shared_ptr<void>();
         },
         "The recording has stopped:", QStringLiteral("The file or its folder is gone.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // A subfolder, so that "folder gone" can remove it without removing the temporary folder
        // itself.
        const QString folder = rig.dir.filePath("recordings");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(rig.recorder.start(folder, QStringLiteral("QT240117"), StartTime()));
        const QString path = rig.recorder.filePath();
        rig.feed({.voltage = 1300});
        // After one second the first line is on disk, and with the 200-byte limit there is room
        // for it.
        rig.clock.advance(1000); // one line written
        // Kept alive until the end of the iteration, so the size limit stays in force while the
        // recorder writes and fails.
        const auto spoiled = c.spoil(rig);
        // Thirty lines at 100 ms exceed the 200 bytes left after the header, and the further
        // second lets the failure surface.
        for (int i = 0; i < 30; ++i) {
            rig.clock.advance(100);
            rig.feed({.voltage = 1300 + i});
        }
        rig.clock.advance(1000);
        EXPECT_FALSE(rig.recorder.recording());
        EXPECT_EQ(rig.messages, QStringList{Message(c.what, path, c.reason)});
        // It stays stopped and quiet; what was written is whole lines.
        const QByteArray before = ReadAll(path);
        // A feed and five seconds after the failure must add no message and no bytes.
        rig.feed({.voltage = 1400});
        rig.clock.advance(5000);
        rig.recorder.stop();
        EXPECT_EQ(rig.messages.size(), 1);
        EXPECT_EQ(ReadAll(path), before);
        // The removed folder takes the file with it. Otherwise the partial file must end in a
        // newline and hold the header and at least one line.
        if (QFile::exists(path)) {
            EXPECT_TRUE(before.endsWith('\n'));
            EXPECT_GE(before.count('\n'), 2);
        }
    }
}

TEST(Recorder, AFileThatCannotBeMadeIsReportedAtTheStart)
{
    const struct {
        const char* name;
        bool folderExists;
        // Passed to FileSizeLimit in bytes; 10 leaves no room for the header.
        rlim_t sizeLimit; // 0: none
        QString reason;
    } cases[] = {
        {"no such folder", false, 0, qt_error_string(ENOENT)},
        {"disk full", true, 10, qt_error_string(EFBIG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const QString folder = rig.dir.filePath("recordings");
        if (c.folderExists) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        std::unique_ptr<FileSizeLimit> limit;
        if (c.sizeLimit)
            limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
        EXPECT_FALSE(rig.recorder.start(folder, QStringLiteral("QT240117"), StartTime()));
        // Lifted before checking the disk, so the checks themselves are not limited.
        limit.reset();
        // The message names the path the recorder meant to create, even though it was never made.
        const QString path = QDir(folder).filePath("QT240117_2026-11-01_14-03-07.csv");
        EXPECT_EQ(rig.messages, QStringList{Message("The recording could not be started:", path, c.reason)});
        EXPECT_FALSE(rig.recorder.recording());
        EXPECT_FALSE(QFile::exists(path)); // no empty file left behind
        // After a failed start, feeding and time pass without a second message.
        rig.feed({.voltage = 1300});
        rig.clock.advance(2000);
        EXPECT_EQ(rig.messages.size(), 1);
    }
}

namespace {
// A pipe whose ends close with it.
struct Pipe {
    // fds[0] is the read end and fds[1] the write end; -1 marks an end already closed.
    int fds[2] = {-1, -1};
    // O_NONBLOCK lets readAll() return once the pipe is empty instead of blocking.
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe()
    {
        closeReadEnd();
        if (fds[1] >= 0)
            ::close(fds[1]);
    }
    void closeReadEnd()
    {
        if (fds[0] >= 0)
            ::close(fds[0]);
        // Set to -1 so that a second call or the destructor does not close the descriptor again.
        fds[0] = -1;
    }
    QByteArray readAll() const
    {
        QByteArray all;
        char buffer[4096];
        // Stops at end of data or at -1, which with O_NONBLOCK includes EAGAIN on an empty pipe.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }
};

// SIGPIPE ignored while it lives: a write to a pipe nobody reads fails.
struct NoSigPipe {
    // Holds the previous handler, which the destructor puts back.
    void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
    ~NoSigPipe() { std::signal(SIGPIPE, before); }
};
} // namespace

TEST(Recorder, ANamedPathThatIsNotARegularFileIsRefusedAndLeftAsItIs)
{
    // watch --csv onto a device node, a FIFO, standard output by its /proc
    // name: it hung on the FIFO and removed what it could not write.
    Pipe pipe;
    const struct {
        const char* kind;
        // Creates the object at the path. It returns false with a reason when this system cannot
        // make it, and that case is skipped.
        std::function<bool(const QString&, QString*)> make;
    } cases[] = {
        {"character device", [](const QString& p, QString* why) { return MakeNode("character device", p, why); }},
        {"FIFO", [](const QString&, QString*) { return true; }}, // made by FifoWithoutReader below
        {"folder", [](const QString& p, QString* why) { return MakeNode("folder", p, why); }},
        {"standard output's /proc name", [&](const QString& p, QString*) {
             // A symbolic link whose target is the pipe's write end as named under /proc.
             return QFile::link(QStringLiteral("/proc/self/fd/%1").arg(pipe.fds[1]), p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Rig rig;
        const QString path = rig.dir.filePath("watch.csv");
        // The FIFO object lives only for its own iteration.
        std::optional<FifoWithoutReader> fifo;
        if (QLatin1String(c.kind) == QLatin1String("FIFO")) {
            fifo.emplace(path);
            ASSERT_TRUE(fifo->ok());
        } else if (QString why; !c.make(path, &why)) {
            SkipCase(why);
            continue;
        }
        // Kind and link target are recorded so that the object can be proved unchanged after the
        // refused start.
        const QString kind = KindAt(path);
        const QString target = QFileInfo(path).symLinkTarget();
        EXPECT_FALSE(rig.recorder.startFile(path, StartTime()));
        EXPECT_FALSE(fifo && fifo->released()) << "the recorder waited for a reader";
        EXPECT_FALSE(rig.recorder.recording());
        ASSERT_EQ(rig.messages.size(), 1);
        // Only the beginning of the reason is fixed; the kind's name follows it.
        EXPECT_TRUE(rig.messages[0].startsWith(Message("The recording could not be started:", path,
                                                       "Not a regular file but a ")))
            << rig.messages[0].toStdString();
        EXPECT_EQ(KindAt(path), kind) << "left as it was";
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
        rig.clock.advance(2000);
        EXPECT_EQ(rig.messages.size(), 1);
    }
    // Checked after all cases, including the /proc link case, whose target was the pipe.
    EXPECT_EQ(pipe.readAll(), QByteArray()) << "nothing written into standard output";
}

TEST(Recorder, OnlyAFileItMadeIsRemovedWhenNotEvenTheHeaderCanBeWritten)
{
    // The size limit is the same in both runs; only whether the named file existed beforehand
    // differs.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "named file there before" : "named file made now");
        Rig rig;
        const QString path = rig.dir.filePath("watch.csv");
        if (existed) {
            // Creates an empty file, closed as the scope ends.
            QFile before(path);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        }
        {
            // The limit holds only inside this block, and active() confirms that it took effect.
            FileSizeLimit full(10);
            ASSERT_TRUE(full.active());
            EXPECT_FALSE(rig.recorder.startFile(path, StartTime()));
        }
        EXPECT_EQ(rig.messages, QStringList{Message("The recording could not be started:", path, qt_error_string(EFBIG))});
        // A file that existed before survives the failed start, and one made by the recorder is
        // removed.
        EXPECT_EQ(QFile::exists(path), existed);
    }
}

TEST(Recorder, AStreamGetsEveryLineUnsyncedAndAClosedOneEndsTheRecording)
{
    // watch --csv - into a pipe: fsync's EINVAL there is no write error.
    NoSigPipe noSigPipe;
    Rig rig;
    Pipe pipe;
    // A stream is given as a descriptor plus a display name, and filePath() returns that name.
    ASSERT_TRUE(rig.recorder.startStream(pipe.fds[1], QStringLiteral("standard output"), StartTime()));
    EXPECT_EQ(rig.recorder.filePath(), "standard output");
    rig.clock.advance(250);
    rig.feed({.voltage = 1234, .status = 0x0001});
    rig.clock.advance(1000);
    // The line reaches the pipe within a second without any error, even though fsync does not
    // apply to a pipe.
    EXPECT_EQ(pipe.readAll(), LiveLogHeader().toUtf8() +
                                  "2026-11-01T14:03:07.373+01:00,0.250,12.3,0,0,0,0,0,0.000,1,0,0,0,,0\n");
    EXPECT_TRUE(rig.recorder.recording());
    EXPECT_TRUE(rig.messages.isEmpty());

    // `| head` has read enough.
    pipe.closeReadEnd();
    // With the read end closed and SIGPIPE ignored, the write fails with EPIPE instead of killing
    // the process.
    rig.feed({.voltage = 1235});
    rig.clock.advance(1000);
    EXPECT_FALSE(rig.recorder.recording());
    EXPECT_EQ(rig.messages,
              QStringList{Message("The recording has stopped:", "standard output", qt_error_string(EPIPE))});
    // F_GETFD succeeds only on an open descriptor, so the recorder must not have closed it on
    // failure.
    EXPECT_NE(::fcntl(pipe.fds[1], F_GETFD), -1) << "standard output is not the recorder's to close";
}
