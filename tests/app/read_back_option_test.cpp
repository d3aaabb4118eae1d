// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back switch in the user's options file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "app/ReadBackOption.h"
#include "harness/FileFaults.h"
#include "platform/UserFiles.h"
#include "harness/TestFiles.h"

// Each case gives the file's text, whether ReadBackOptionIn reports the option on, and the exact
// text WithReadBackOption writes to turn it off. Spaces around the key, the '=' and the value are
// accepted, and so is a trailing CR. A longer key such as ReadBackAfterDownloadX does not count.
// An existing line is rewritten in place, a missing one is appended, and a missing final newline
// is added.
TEST(ReadBackOption, IsOnUnlessTheFileTurnsItOffAndKeepsTheFilesOtherLines)
{
    const struct {
        QByteArray file;
        bool on;
        QByteArray turnedOff;
    } cases[] = {
        {"", true, "ReadBackAfterDownload=0\n"},
        {"Other=1\n", true, "Other=1\nReadBackAfterDownload=0\n"},
        {"Other=1\nReadBackAfterDownload=0\nMore=2", false, "Other=1\nReadBackAfterDownload=0\nMore=2\n"},
        {" ReadBackAfterDownload = 0\r\n", false, "ReadBackAfterDownload=0\n"},
        {"ReadBackAfterDownloadX=0\n", true, "ReadBackAfterDownloadX=0\nReadBackAfterDownload=0\n"},
        {"ReadBackAfterDownload=0 \r\n", false, "ReadBackAfterDownload=0\n"},
        {"ReadBackAfterDownload=1\n", true, "ReadBackAfterDownload=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(ReadBackOptionIn(c.file), c.on);
        EXPECT_EQ(WithReadBackOption(c.file, false), c.turnedOff);
        // Whatever the starting file holds, setting the option and reading it back must give the
        // value that was set.
        EXPECT_TRUE(ReadBackOptionIn(WithReadBackOption(c.file, true)));
        EXPECT_FALSE(ReadBackOptionIn(WithReadBackOption(c.file, false)));
    }
}

namespace {

// An options file of `lines` keys, the option somewhere in the middle.
QByteArray ManyKeys(int lines)
{
    QByteArray file;
    // For ManyKeys(10), lines / 2 is 5, so the option is the sixth line. Every line ends in '\n'.
    for (int n = 0; n < lines; ++n)
        file += (n == lines / 2 ? QByteArray("ReadBackAfterDownload=1") : "Key" + QByteArray::number(n) + "=value")
                + '\n';
    return file;
}
} // namespace

// A file that does not exist yet must be created. A file of 8000 lines, past 64 KiB, must still be
// rewritten whole. An unreadable file must be left untouched, and so must a file of 120000 lines.
TEST(ReadBackOption, TheFileIsRewrittenWholeOrNotAtAll)
{
    const struct {
        const char* name;
        QByteArray file; // empty: none
        bool unreadable;
        bool written;
    } cases[] = {
        {"none yet", "", false, true},
        {"past 64 KiB", ManyKeys(8000), false, true},
        {"unreadable to its user", ManyKeys(10), true, false},
        {"past what is read", ManyKeys(120000), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath("config/qtx-tool/");
        ASSERT_TRUE(QDir().mkpath(config));
        const QString path = config + kOptionsFileName;
        if (!c.file.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.file), c.file.size());
        }
        // The temporary folder gets mode 0755 so that kNobody can reach the folders under it. The
        // file gets 0200, write-only for its owner, so the writer cannot read what it would have
        // to keep.
        if (c.unreadable) {
            // Root reads any file: the user is nobody then, owner of the folder.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
            if (::geteuid() == 0) {
                for (const QString& p : {dir.filePath("config"), config, path})
                    ASSERT_EQ(::chown(QFile::encodeName(p).constData(), ActingAsNormalUser::kNobody,
                                      ActingAsNormalUser::kNobody), 0);
            }
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
        }
        bool written = false;
        QString error;
        {
            // normalUser lives only inside this block, so the test has its own rights back before
            // it restores the mode and reads the file.
            std::optional<ActingAsNormalUser> normalUser;
            if (c.unreadable) {
                normalUser.emplace();
                ASSERT_TRUE(normalUser->ok());
            }
            written = WriteReadBackOption(UserFiles(dir.filePath("bin"), config), false, &error);
        }
        EXPECT_EQ(written, c.written) << error.toStdString();
        if (c.unreadable) {
            // Mode 0600 again, so that ReadAll below can see what is on disk.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        }
        const QByteArray expected = c.written ? WithReadBackOption(c.file, false) : c.file;
        EXPECT_TRUE(ReadAll(path) == expected) << "every other key kept, or the file left as it was";
        // Every starting file either lacks the option or sets it to 1. So the option reads off
        // exactly when the write succeeded.
        EXPECT_EQ(c.written, !ReadBackOptionIn(ReadAll(path)));
        // A failed write must explain itself in error, and a successful one must leave error
        // empty.
        EXPECT_EQ(error.isEmpty(), c.written);
    }
}
