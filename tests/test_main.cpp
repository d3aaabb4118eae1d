// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for the whole test run, on the offscreen platform.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "widgets/Skin.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The user's own settings and log never reach a test, and no test
    // leaves files in them: the user folders are scratch folders.
    QTemporaryDir userFolders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("state"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    ApplySkin(app); // as the program does at start: tests see what a user sees
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
