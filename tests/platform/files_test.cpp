// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file only once its new contents are completely written, and
// only when it is a regular file; opening files without ever waiting.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "harness/FileFaults.h"
#include "platform/Files.h"
#include "harness/TestFiles.h"

namespace {

// Writes bytes directly with QFile, as a baseline. It succeeds only if the file opens and every
// byte is written.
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
    // The old contents are longer than the new ones, so a write that overwrote in place without
    // truncating would leave trailing bytes behind and fail the "new" check.
    ASSERT_TRUE(WriteRaw(path, "old contents that are longer than the new ones"));

    QString error;
    EXPECT_TRUE(WriteFileAtomically(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), "new");
    // Hidden entries are listed too, so a leftover temporary file of any name would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});

    const QString fresh = dir.filePath(QStringLiteral("fresh.Qtx"));
    // A target that does not exist yet is created with the full 210 bytes.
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
    // The parent path is a regular file, so nothing can be made beneath it. The call must fail,
    // report why, and leave "plain" untouched.
    EXPECT_FALSE(WriteFileAtomically(notAFolder + QStringLiteral("/map.Qtx"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(notAFolder), "keep");
    // Dirs are included in the listing, so not even a stray folder may be left behind.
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
        // The limit is held only inside the braces, for the one call, so reading the file back
        // afterwards is not cut short.
        written = WriteFileAtomically(path, QByteArray(210, 'n'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), earlier);
    // The partly written new contents must not remain beside the earlier file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});
}


TEST(WriteFileAtomically, ATargetThatIsNotARegularFileIsRefusedAndKept)
{
    // As `qtx-cli read /dev/full` did as root: the device was replaced by a
    // 210-byte file. Links are followed to what they name.
    for (const QString kind : {"character device", "FIFO", "folder", "socket"}) {
        // Each kind is tried both directly and through a symbolic link.
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE((kind + (throughLink ? " through a link" : "")).toStdString());
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString node = dir.filePath("node");
            QString why;
            // A kind that cannot be made here skips only this case, not the whole test.
            if (!MakeNode(kind, node, &why)) {
                SkipCase(why);
                continue;
            }
            const QString target = throughLink ? dir.filePath("map.Qtx") : node;
            if (throughLink) {
                ASSERT_TRUE(QFile::link(node, target));
            }

            QString error;
            EXPECT_FALSE(WriteFileAtomically(target, QByteArray(210, 'm'), &error));
            // The error names the kind of the final target, even when it was reached through the
            // link.
            EXPECT_EQ(error, "Not a regular file but a " + kind);
            // The node keeps its kind, so it was not replaced by a regular file.
            EXPECT_EQ(KindAt(node), kind);
            if (throughLink) {
                EXPECT_EQ(KindAt(target), "link");
            }
            const QDir::Filters everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
            // System is needed to list devices, FIFOs and sockets. The count is 1 for the node, or
            // 2 with the link, so any leftover file raises it.
            EXPECT_EQ(QDir(dir.path()).entryList(everything).size(), throughLink ? 2 : 1)
                << "nothing left beside it";
        }
    }
}

TEST(WriteFileAtomically, ALinkToARegularFileIsWrittenThroughAndStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkdir(dir.filePath("maps"));
    const QString file = dir.filePath("maps/map.Qtx");
    const QString link = dir.filePath("latest.Qtx");
    ASSERT_TRUE(WriteRaw(file, "earlier"));
    ASSERT_TRUE(QFile::link(file, link));

    QString error;
    ASSERT_TRUE(WriteFileAtomically(link, "new", &error)) << error.toStdString();
    EXPECT_EQ(KindAt(link), "link");
    // The link still names the same file: the write went through it rather than replacing the link
    // with a regular file.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(QDir(dir.filePath("maps")).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});
}

TEST(WriteFileAtomically, ARenameThatFailsAtTheEndIsAFailureAndKeepsTheEarlierFile)
{
    // Everything is written, then the final rename is refused: as root the
    // target is a mount point; as a normal user it is someone else's file in
    // a folder with the sticky bit, such as /tmp.
    if (::geteuid() != 0)
        GTEST_SKIP() << "started as a normal user: neither a mount point nor another user's file can be made";
    // Both cases need root. One needs it to mount; the other needs a root-owned file that the
    // process, after dropping to a normal user, may write but not replace.
    for (const bool asRoot : {true, false}) {
        SCOPED_TRACE(asRoot ? "root" : "normal user");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("shared");
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + "/map.Qtx";
        const QByteArray earlier(210, 'e');
        ASSERT_TRUE(WriteRaw(path, earlier));
        std::optional<MountedOver> mounted;
        if (asRoot) {
            ASSERT_TRUE(WriteRaw(dir.filePath("source"), earlier));
            // With another file mounted on path, rename cannot replace it, so only the final step
            // fails.
            mounted.emplace(dir.filePath("source"), path);
            if (!mounted->ok()) {
                SkipCase(mounted->why());
                continue;
            }
        } else {
            // 0755 lets the normal user reach the folder. 01777 makes the folder writable by all
            // but sticky, so only an entry's owner may rename over it. 0666 lets the open for
            // writing succeed, leaving only the rename to fail.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0); // root's, writable to all
        }

        bool written = true;
        QString error;
        {
            // The process acts as a normal user only inside the braces, for the write itself.
            std::optional<ActingAsNormalUser> normalUser;
            if (!asRoot) {
                normalUser.emplace();
                ASSERT_TRUE(normalUser->ok());
            }
            written = WriteFileAtomically(path, QByteArray(210, 'n'), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadAll(path), earlier);
        // The temporary file, fully written before the rename was refused, must be gone.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"map.Qtx"});
    }
}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverWaits)
{
    // For reading (Language.ini, map files) and for appending (the logs).
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "read");
        const QIODevice::OpenMode mode = append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::ReadOnly;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());

        // A FIFO with nobody at its other end: opening it blocking waits for ever.
        const QString fifo = dir.filePath("fifo");
        // If released() became true, that would mean the open had waited on the FIFO for a reader.
        FifoWithoutReader noReader(fifo);
        ASSERT_TRUE(noReader.ok());
        QFile file;
        QString error;
        // The FIFO must be refused without blocking, leaving file closed and the FIFO still in
        // place.
        EXPECT_FALSE(OpenRegularFile(fifo, mode, file, &error));
        EXPECT_FALSE(noReader.released()) << "the open waited";
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(KindAt(fifo), "FIFO");

        ASSERT_TRUE(QDir().mkdir(dir.filePath("folder")));
        EXPECT_FALSE(OpenRegularFile(dir.filePath("folder"), mode, file, &error));
        EXPECT_EQ(error, "Not a regular file but a folder");

        // A regular file, and a link to one.
        const QString log = dir.filePath("a.log");
        ASSERT_TRUE(WriteRaw(log, "one\n"));
        ASSERT_TRUE(QFile::link(log, dir.filePath("link.log")));
        // Each path appends "two\n" in append mode. So the file gets one line through itself and
        // one through the link.
        for (const QString& path : {log, dir.filePath("link.log")}) {
            QFile opened;
            ASSERT_TRUE(OpenRegularFile(path, mode, opened, &error)) << error.toStdString();
            if (append)
                EXPECT_EQ(opened.write("two\n"), 4);
            else
                EXPECT_EQ(opened.readAll(), "one\n");
        }
        // Tracing append mode: "one\n" + "two\n" (direct) + "two\n" (link) gives
        // "one\ntwo\ntwo\n". Read mode leaves "one\n" as it was.
        EXPECT_EQ(ReadAll(log), append ? "one\ntwo\ntwo\n" : "one\n");

        // A missing file is made only for appending.
        const QString fresh = dir.filePath("fresh.log");
        QFile made;
        // The call returns true only in append mode, which creates the file. In read mode it
        // fails, and KindAt shows that nothing was made.
        EXPECT_EQ(OpenRegularFile(fresh, mode, made, &error), append);
        EXPECT_EQ(KindAt(fresh), append ? "file" : "missing");
    }
}
