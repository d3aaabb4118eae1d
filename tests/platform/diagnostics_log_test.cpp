// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostics log: its lines, its rotation and bound (one log shared by
// several processes too), its debug switch and its folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "harness/FileFaults.h"
#include "harness/ScopedEnv.h"
#include "platform/DiagnosticsLog.h"
#include "platform/UserFiles.h"
#include "harness/TestFiles.h"

namespace {
Q_LOGGING_CATEGORY(lcTestLink, "qtx.link")

} // namespace

TEST(DiagnosticsLog, LinesHoldTimeLevelCategoryAndMessage)
{
    const QDateTime t(QDate(2026, 11, 1), QTime(14, 3, 12, 345));
    const struct {
        QtMsgType type;
        const char* category;
        QString message;
        QByteArray line;
    } cases[] = {
        {QtInfoMsg, "qtx.box", "Write Error File: com.ini", "2026-11-01 14:03:12.345 info qtx.box: Write Error File: com.ini\n"},
        {QtDebugMsg, "qtx.link", "sent 5A 00 10 00 06 70", "2026-11-01 14:03:12.345 debug qtx.link: sent 5A 00 10 00 06 70\n"},
        {QtWarningMsg, nullptr, "plain", "2026-11-01 14:03:12.345 warning default: plain\n"},
        {QtCriticalMsg, "qtx.transfer", "x", "2026-11-01 14:03:12.345 critical qtx.transfer: x\n"},
        // A box's lines stay one entry: continued on indented lines.
        {QtInfoMsg, "qtx.box", "No COM port\r\nplease check\r\r\nend",
         "2026-11-01 14:03:12.345 info qtx.box: No COM port\n    please check\n    end\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiagnosticsLine(t, c.type, c.category, c.message), c.line);
}

namespace {
// A numbered line of 30 bytes.
QByteArray line(int n)
{
    return QByteArray("line ") + QByteArray::number(n).rightJustified(3, '0') + QByteArray(21, '.') + '\n';
}
} // namespace

TEST(DiagnosticsLog, RotatesIntoThreeFilesEachWithinItsBound)
{
    QTemporaryDir dir;
    // 100 bytes a file: lines of 30 bytes, three to a file.
    RotatingLog log(dir.path(), QStringLiteral("qtx-tool"), 100, 3);
    EXPECT_EQ(log.path(), dir.filePath("qtx-tool.log"));
    ASSERT_EQ(line(1).size(), 30);
    for (int n = 1; n <= 20; ++n)
        ASSERT_TRUE(log.append(line(n)));

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"qtx-tool.log", "qtx-tool.log.1", "qtx-tool.log.2"}));
    // The newest lines, in order, the oldest dropped.
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log")), line(19) + line(20));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log.1")), line(16) + line(17) + line(18));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log.2")), line(13) + line(14) + line(15));

    // A line longer than a file may be is cut to the bound.
    ASSERT_TRUE(log.append(QByteArray(500, 'x') + '\n'));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log")), QByteArray(99, 'x') + '\n');
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log.1")), line(19) + line(20));

    // A log that a later run takes up is appended to, and rotated in time.
    RotatingLog next(dir.path(), QStringLiteral("qtx-tool"), 100, 3);
    ASSERT_TRUE(next.append(line(21)));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log")), line(21));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log.1")), QByteArray(99, 'x') + '\n');
}

TEST(DiagnosticsLog, TwoProgramsWritingOneLogKeepEveryGeneration)
{
    // qtx-tool and qtx-cli at once: each line from the other in turn. One
    // that kept writing into the file the other had rotated away pushed the
    // older generations out.
    QTemporaryDir dir;
    RotatingLog window(dir.path(), QStringLiteral("qtx-tool"), 100, 3);
    RotatingLog cli(dir.path(), QStringLiteral("qtx-tool"), 100, 3);
    for (int n = 1; n <= 20; ++n)
        ASSERT_TRUE((n % 2 ? window : cli).append(line(n)));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log")), line(19) + line(20));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log.1")), line(16) + line(17) + line(18));
    EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log.2")), line(13) + line(14) + line(15));
}

TEST(DiagnosticsLog, ProcessesRotatingAtOnceRotateOnlyFullFilesAndLoseNoLine)
{
    // Two processes writing as fast as they can, with room for every
    // generation: each one was full when rotated (never rotated again by a
    // second process right after the first), and every line is somewhere.
    // Both may find room for a last line at once, so a generation may hold
    // one line more than the bound, never two.
    QTemporaryDir dir;
    constexpr int kLines = 1500;
    constexpr qint64 kBound = 990; // 33 lines
    constexpr int kFiles = 200;
    pid_t children[2] = {};
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            RotatingLog log(dir.path(), QStringLiteral("qtx-tool"), kBound, kFiles);
            bool all = true;
            for (int n = 0; n < kLines; ++n)
                all = log.append(line((c * kLines + n) % 1000)) && all;
            ::_exit(all ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every line was written";
    }
    QByteArray all = ReadAll(dir.filePath("qtx-tool.log"));
    int rotated = 0;
    for (int n = 1; QFile::exists(dir.filePath("qtx-tool.log.%1").arg(n)); ++n, ++rotated) {
        const QByteArray generation = ReadAll(dir.filePath("qtx-tool.log.%1").arg(n));
        EXPECT_GT(generation.size() + line(0).size(), kBound) << ".log." << n << " was rotated before it was full";
        EXPECT_LE(generation.size(), kBound + line(0).size()) << ".log." << n << " was not rotated when full";
        all += generation;
    }
    EXPECT_GT(rotated, 0);
    EXPECT_EQ(all.count('\n'), 2 * kLines) << "lines lost";
}

TEST(DiagnosticsLog, WhatIsNotARegularFileIsNeitherWrittenNorRotatedAway)
{
    // A FIFO as the log: opened blocking, it hung every command.
    {
        QTemporaryDir dir;
        FifoWithoutReader fifo(dir.filePath("qtx-cli.log"));
        ASSERT_TRUE(fifo.ok());
        DiagnosticsLog log(QStringLiteral("qtx-cli"), false, dir.path());
        EXPECT_FALSE(fifo.released()) << "the log waited for a reader";
        EXPECT_TRUE(log.path().isEmpty()) << "no log";
        qCInfo(lcTestLink) << "goes to standard error only";
        EXPECT_TRUE(QFileInfo(dir.filePath("qtx-cli.log")).exists());
        EXPECT_FALSE(QFileInfo(dir.filePath("qtx-cli.log")).isFile());
    }
    // A folder where the oldest generation would go stops the rotation.
    {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir("qtx-tool.log.2"));
        RotatingLog log(dir.path(), QStringLiteral("qtx-tool"), 100, 3);
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(log.append(line(n)));
        EXPECT_FALSE(log.append(line(4)));
        EXPECT_TRUE(QFileInfo(dir.filePath("qtx-tool.log.2")).isDir());
        EXPECT_EQ(ReadAll(dir.filePath("qtx-tool.log")), line(1) + line(2) + line(3));
    }
}

TEST(DiagnosticsLog, DebugMessagesOnlyWithTheSwitch)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        QTemporaryDir dir;
        const QString folder = dir.filePath("state/qtx-tool");
        QString path;
        {
            DiagnosticsLog log(QStringLiteral("qtx-tool"), debug, folder);
            path = log.path();
            EXPECT_EQ(path, folder + "/qtx-tool.log");
            EXPECT_EQ(lcTestLink().isDebugEnabled(), debug);
            qCInfo(lcTestLink) << "connected on ttyUSB0";
            qCDebug(lcTestLink) << "sent 56";
        }
        const QByteArray written = ReadAll(path);
        EXPECT_TRUE(written.contains(" info qtx.link: connected on ttyUSB0\n")) << written.toStdString();
        EXPECT_EQ(written.contains(" debug qtx.link: sent 56\n"), debug) << written.toStdString();
        // Once the log has gone, nothing more reaches its file.
        qCInfo(lcTestLink) << "after";
        EXPECT_EQ(ReadAll(path), written);
    }
}

TEST(DiagnosticsLog, ASecondLogReplacesTheFirst)
{
    QTemporaryDir dir;
    DiagnosticsLog first(QStringLiteral("first"), false, dir.path());
    {
        DiagnosticsLog second(QStringLiteral("second"), false, dir.path());
        qCInfo(lcTestLink) << "to the second";
    }
    EXPECT_TRUE(ReadAll(dir.filePath("second.log")).contains("to the second"));
    EXPECT_FALSE(ReadAll(dir.filePath("first.log")).contains("to the second"));
}

namespace {
QStringList echoed;
void Capture(QtMsgType, const QMessageLogContext&, const QString& message) { echoed << message; }
} // namespace

TEST(DiagnosticsLog, ProgramMessagesGoOnToStandardErrorUnlessTheProgramSpeaksThereItself)
{
    const struct {
        DiagnosticsLog::Echo echo;
        QStringList echoed;
    } cases[] = {
        {DiagnosticsLog::Echo::ProgramMessages, {"from the link", "from Qt"}},
        {DiagnosticsLog::Echo::QtMessagesOnly, {"from Qt"}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        echoed.clear();
        const QtMessageHandler before = qInstallMessageHandler(&Capture);
        {
            DiagnosticsLog log(QStringLiteral("qtx-cli"), false, dir.path(), c.echo);
            qCInfo(lcTestLink) << "from the link";
            qWarning() << "from Qt";
        }
        qInstallMessageHandler(before);
        EXPECT_EQ(echoed, c.echoed);
        const QByteArray file = ReadAll(dir.filePath("qtx-cli.log"));
        EXPECT_TRUE(file.contains("from the link") && file.contains("from Qt")) << "the file holds both";
    }
}

TEST(DiagnosticsLog, AFolderThatCannotBeMadeLeavesTheProgramWithoutALog)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("state"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DiagnosticsLog log(QStringLiteral("qtx-tool"), false, dir.filePath("state/qtx-tool"));
    EXPECT_TRUE(log.path().isEmpty());
    qCInfo(lcTestLink) << "goes to standard error only";
}

TEST(DiagnosticsLog, TheFolderIsTheUsersStateFolder)
{
    QTemporaryDir home;
    ScopedEnv homeVar("HOME", QFile::encodeName(home.path()));
    {
        ScopedEnv state("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));
        EXPECT_EQ(DiagnosticsLogFolder(), home.path() + "/state/qtx-tool/");
        EXPECT_EQ(FolderForDisplay(DiagnosticsLogFolder()), "~/state/qtx-tool/");
    }
    for (const QByteArray& unusable : {QByteArray(), QByteArray("relative/state")}) {
        ScopedEnv state("XDG_STATE_HOME", unusable);
        EXPECT_EQ(DiagnosticsLogFolder(), home.path() + "/.local/state/qtx-tool/");
        EXPECT_EQ(FolderForDisplay(DiagnosticsLogFolder()), "~/.local/state/qtx-tool/");
    }
    ScopedEnv elsewhere("XDG_STATE_HOME", "/var/tmp/st");
    EXPECT_EQ(FolderForDisplay(DiagnosticsLogFolder()), "/var/tmp/st/qtx-tool/");
}
