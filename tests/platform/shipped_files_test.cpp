// SPDX-License-Identifier: GPL-3.0-or-later
// Files shipped with the program: beside the executable first, then in the
// install's share folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ShippedFiles.h"

TEST(ShippedFiles, FirstFolderThatHoldsTheFileWins)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath("bin/");
    const QString share = root.filePath("share/qtx-tool/");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(share));
    auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch(bin + "both.ini") && touch(share + "both.ini") && touch(share + "shared.ini"));
    // A folder of the same name beside the program is no file to read.
    ASSERT_TRUE(QDir().mkpath(bin + "folder.ini") && touch(share + "folder.ini"));

    const ShippedFiles files = ShippedFiles::ForExecutableIn(bin, "../share/qtx-tool");
    EXPECT_EQ(files.folders(), (QStringList{bin, share}));
    const struct {
        const char* name;
        QString expected;
    } cases[] = {
        {"both.ini", bin + "both.ini"},
        {"shared.ini", share + "shared.ini"},
        {"folder.ini", share + "folder.ini"},
        // Nowhere: named beside the program, where a reader then fails.
        {"missing.ini", bin + "missing.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.path(c.name), c.expected) << c.name;
}

TEST(ShippedFiles, ShareFolderIsFoundFromWhereverThePrefixLies)
{
    const struct {
        QString executableDir, shareFromBin;
        QStringList folders;
    } cases[] = {
        {"/usr/bin", "../share/qtx-tool", {"/usr/bin/", "/usr/share/qtx-tool/"}},
        {"/home/t/qtx/bin/", "../share/qtx-tool", {"/home/t/qtx/bin/", "/home/t/qtx/share/qtx-tool/"}},
        {"/opt/qtx/lib/bin", "../../share/qtx-tool", {"/opt/qtx/lib/bin/", "/opt/qtx/share/qtx-tool/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShippedFiles::ForExecutableIn(c.executableDir, c.shareFromBin).folders(), c.folders)
            << c.executableDir.toStdString();
}
