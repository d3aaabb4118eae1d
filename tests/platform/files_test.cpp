// Replacing a file only once its new contents are completely written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "harness/FileFaults.h"
#include "platform/Files.h"

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("map.Qtx"));
    ASSERT_TRUE(WriteRaw(path, "old contents that are longer than the new ones"));

    QString error;
    EXPECT_TRUE(WriteFileAtomically(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});

    const QString fresh = dir.filePath(QStringLiteral("fresh.Qtx"));
    EXPECT_TRUE(WriteFileAtomically(fresh, QByteArray(210, 'm')));
    EXPECT_EQ(ReadAll(fresh), QByteArray(210, 'm'));
}

TEST(WriteFileAtomically, FolderThatCannotBeCreatedInFails)
{
    // A regular file as the parent folder stops the write even for root.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(WriteRaw(notAFolder, "keep"));

    QString error;
    EXPECT_FALSE(WriteFileAtomically(notAFolder + QStringLiteral("/map.Qtx"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(notAFolder), "keep");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"plain"});
}

TEST(WriteFileAtomically, FailureHalfWayLeavesTheEarlierFileIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("map.Qtx"));
    const QByteArray earlier(210, 'e');
    ASSERT_TRUE(WriteRaw(path, earlier));

    bool written = true;
    QString error;
    {
        FileSizeLimit limit(100); // the new file stops after 100 of its 210 bytes
        ASSERT_TRUE(limit.active());
        written = WriteFileAtomically(path, QByteArray(210, 'n'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});
}
