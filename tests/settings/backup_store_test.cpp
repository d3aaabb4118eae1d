// SPDX-License-Identifier: GPL-3.0-or-later
// Backups of what a controller held: names, listing, and the latest 50 per
// controller.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "harness/TestFiles.h"

namespace {
const QDateTime kTaken(QDate(2024, 5, 1), QTime(14, 3, 7));

SettingsWords SomeWords(int seed)
{
    SettingsWords w{};
    for (int n = 0; n < kSettingsWords; ++n)
        w[n] = (seed * 31 + n * 257) & 0xFFFF;
    return w;
}


QStringList Names(const std::vector<Backup>& backups)
{
    QStringList names;
    for (const Backup& b : backups)
        names << QFileInfo(b.path).fileName();
    return names;
}
} // namespace

TEST(BackupStore, NamedBySerialNumberAndTimeInsideTheFolder)
{
    const QString longSerial(300, QLatin1Char('A'));
    const struct {
        QString serial;
        const char* name;
        QString listedSerial; // as the name gives it back
    } cases[] = {
        {"QT240117", "QT240117_2024-05-01_14-03-07.Qtx", "QT240117"},
        {"QT-24", "QT-24_2024-05-01_14-03-07.Qtx", "QT-24"},
        {"../../x", "%2E%2E%2F%2E%2E%2Fx_2024-05-01_14-03-07.Qtx", "../../x"},
        {"C:\\QT 24", "C%3A%5CQT%2024_2024-05-01_14-03-07.Qtx", "C:\\QT 24"},
        {"QT_24", "QT%5F24_2024-05-01_14-03-07.Qtx", "QT_24"},
        {"50%", "50%25_2024-05-01_14-03-07.Qtx", "50%"},
        {"Q\xC3\x9C*?\"<>|", "Q%C3%9C%2A%3F%22%3C%3E%7C_2024-05-01_14-03-07.Qtx", "Q\xC3\x9C*?\"<>|"},
        {"", "%_2024-05-01_14-03-07.Qtx", ""},
        {longSerial, nullptr, QString(96, QLatin1Char('A'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString folder = scratch.filePath("backups");
        BackupStore store(folder);
        QString error;
        const QString path = store.save(c.serial, "QTXAAC001", SomeWords(1), kTaken, &error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();

        const QString expectedName = c.name ? QString::fromUtf8(c.name) : c.listedSerial + "_2024-05-01_14-03-07.Qtx";
        EXPECT_EQ(QFileInfo(path).fileName(), expectedName);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{expectedName});
        EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"backups"});
        EXPECT_EQ(ReadAll(path), BuildMapFile("QTXAAC001", SomeWords(1)));

        const std::vector<Backup> listed = store.backupsOf(c.serial);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].path, path);
        EXPECT_EQ(listed[0].serialNumber, c.listedSerial);
        EXPECT_EQ(listed[0].taken, kTaken);
    }
}

TEST(BackupStore, KeepsTheLatestFiftyPerController)
{
    const struct {
        int saved;
        int kept;
    } cases[] = {{50, 50}, {51, 50}, {53, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        BackupStore store(scratch.path());
        // Another controller's backups and files that are no backups stay.
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(store.save("OTHER", "QTXAAC001", SomeWords(i), kTaken.addDays(-1).addSecs(i)).isEmpty());
        for (const char* stranger : {"notes.txt", "QT240117_old.Qtx", "QT240117_2024-05-01_14-03-07.Qtx.bak"}) {
            QFile f(scratch.filePath(stranger));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }

        QStringList written;
        for (int i = 0; i < c.saved; ++i)
            written << QFileInfo(store.save("QT240117", "QTXAAC001", SomeWords(i), kTaken.addSecs(60 * i))).fileName();

        const std::vector<Backup> kept = store.backupsOf("QT240117");
        QStringList newestFirst = written.mid(c.saved - c.kept);
        std::reverse(newestFirst.begin(), newestFirst.end());
        EXPECT_EQ(Names(kept), newestFirst) << "the oldest are removed";
        EXPECT_EQ(store.backupsOf("OTHER").size(), 3u);
        EXPECT_EQ(store.backups().size(), size_t(c.kept) + 3);
        for (const char* stranger : {"notes.txt", "QT240117_old.Qtx", "QT240117_2024-05-01_14-03-07.Qtx.bak"})
            EXPECT_TRUE(QFile::exists(scratch.filePath(stranger))) << stranger;
    }
}

TEST(BackupStore, TwoBackupsInOneSecondAreBothKept)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    BackupStore store(scratch.path());
    // The backup before a download and the read-back after it.
    const QString before = store.save("QT240117", "QTXAAC001", SomeWords(1), kTaken);
    const QString after = store.save("QT240117", "QTXAAC001", SomeWords(2), kTaken);
    EXPECT_NE(before, after);
    EXPECT_EQ(ReadAll(before), BuildMapFile("QTXAAC001", SomeWords(1)));
    EXPECT_EQ(ReadAll(after), BuildMapFile("QTXAAC001", SomeWords(2)));
    EXPECT_EQ(Names(store.backupsOf("QT240117")),
              (QStringList{"QT240117_2024-05-01_14-03-07_2.Qtx", "QT240117_2024-05-01_14-03-07.Qtx"}));
}

TEST(BackupStore, AFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QFile inTheWay(scratch.filePath("backups"));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    BackupStore store(scratch.filePath("backups"));
    QString error;
    EXPECT_TRUE(store.save("QT240117", "QTXAAC001", SomeWords(1), kTaken, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(store.backups().empty());
}

// With the PC clock set back, a new backup has an older name, and an older
// write time too, than the 50 before it.
TEST(BackupStore, PrunesByWriteTimeAndNeverTheBackupJustWritten)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    BackupStore store(scratch.path());
    const QDateTime later = QDateTime::currentDateTime().addYears(1);
    QStringList earlier;
    for (int i = 0; i < BackupStore::kKeptPerController; ++i) {
        const QString path = store.save("QT240117", "QTXAAC001", SomeWords(i), later.addSecs(60 * i));
        ASSERT_FALSE(path.isEmpty());
        // Written in the reverse order of their names: the first named was
        // written last.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(later.addSecs(3600 - 60 * i), QFileDevice::FileModificationTime));
        earlier << path;
    }

    QStringList removed;
    const QString now = store.save("QT240117", "QTXAAC001", SomeWords(99), kTaken, nullptr, &removed);
    ASSERT_FALSE(now.isEmpty());
    EXPECT_EQ(ReadAll(now), BuildMapFile("QTXAAC001", SomeWords(99))) << "the backup just written is kept";
    EXPECT_EQ(removed, QStringList{earlier.last()}) << "the one written first goes, not the one named first";
    EXPECT_FALSE(QFile::exists(earlier.last()));
    EXPECT_TRUE(QFile::exists(earlier.first()));
    const std::vector<Backup> kept = store.backupsOf("QT240117");
    ASSERT_EQ(kept.size(), size_t(BackupStore::kKeptPerController));
    EXPECT_EQ(kept.front().path, earlier.first()) << "newest written first";

    // Below the limit nothing is removed.
    QStringList none;
    ASSERT_FALSE(store.save("OTHER", "QTXAAC001", SomeWords(1), kTaken, nullptr, &none).isEmpty());
    EXPECT_EQ(none, QStringList());
}

TEST(BackupStore, TellsWhetherTheNewestBackupHoldsASettingsSet)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    BackupStore store(scratch.path());
    EXPECT_FALSE(store.newestHolds("QT240117", "QTXAAC001", SomeWords(1))) << "no backup yet";
    const QString first = store.save("QT240117", "QTXAAC001", SomeWords(1), kTaken);
    const QString second = store.save("QT240117", "QTXAAC001", SomeWords(2), kTaken.addSecs(-60));
    // The second was written last, though named earlier.
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    EXPECT_TRUE(store.newestHolds("QT240117", "QTXAAC001", SomeWords(2)));
    EXPECT_FALSE(store.newestHolds("QT240117", "QTXAAC001", SomeWords(1)));
    EXPECT_FALSE(store.newestHolds("QT240117", "QTXAAD001", SomeWords(2))) << "another identification";
    EXPECT_FALSE(store.newestHolds("OTHER", "QTXAAC001", SomeWords(2))) << "another controller";
}
