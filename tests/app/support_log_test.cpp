// SPDX-License-Identifier: GPL-3.0-or-later
// What the log for support holds after a session of the window against the
// simulated controller: the connection, a time-out with its retry, the
// transfers with their results, and never a password, typed or as bytes.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "link/Password.h"
#include "harness/Harness.h"
#include "platform/DiagnosticsLog.h"
#include "app/views/AccessView.h"
#include "app/views/OptionsView.h"

TEST(SupportLog, HoldsTheConnectionATimeOutAndATransferButNoPassword)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // With the bytes on the line (--debug): the password requests are among them.
        DiagnosticsLog log(QStringLiteral("qtx-tool"), true, folder.path());
        ASSERT_FALSE(log.path().isEmpty());
        Harness::Options options;
        options.before = [](Harness& h) { h.device().password = "K9WZ4R0000"; };
        Harness h(options);
        ASSERT_TRUE(h.runUntil([&] { return h.wire().size() >= 2 && h.wire().last() == "D"; }, 5000));
        TForm1& f = h.form();

        // The controller falls silent for a while, then answers again.
        h.device().controllerSilent = true;
        h.run(2000);
        h.device().controllerSilent = false;
        ASSERT_TRUE(h.runUntil([&] { return f.IsOnline() && h.wire().last() == "D"; }, 10000));

        // A wrong password, then the controller's own.
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_Change_User_Access_levelClick();
        for (const QByteArray& password : {QByteArray("WRONG7X"), h.device().password}) {
            f.accessView().MaskEdit_Password->setText(QString::fromLatin1(password).remove(QRegularExpression("0+$")));
            f.accessView().Button_Change_password_OKClick();
            h.run(500);
        }
        ASSERT_TRUE(f.accessView().GroupBox_Settings->isVisibleTo(&f)) << "logged in";
    }

    QFile file(folder.filePath(QStringLiteral("qtx-tool.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* expected : {
             " info qtx.link: connecting on ",          // the connection
             " info qtx.link: controller \"QTXAAC001\"", // what it found
             " info qtx.transfer: upload completed",    // a transfer and its result
             " info qtx.link: no answer to \"D\" in time", // the time-out
             " info qtx.access: checking the password", // the login, without what was typed
             " debug qtx.link: request ",               // the bytes, with --debug
         }) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    }
    for (const QString& typed : {QStringLiteral("WRONG7X"), QStringLiteral("K9WZ4R")}) {
        EXPECT_FALSE(text.contains(typed, Qt::CaseInsensitive)) << "typed password in the log";
        const QByteArray bytes = PasswordToBytes(typed);
        EXPECT_FALSE(text.contains(QString::fromLatin1(bytes.toHex(' ')), Qt::CaseInsensitive)) << "its bytes";
        EXPECT_FALSE(text.contains(QString::fromLatin1(bytes.left(4).toHex(' ')), Qt::CaseInsensitive)) << "a part";
    }
}

TEST(SupportLog, APasswordRequestEchoedByTheLineNeverReachesAFile)
{
    // Some lines echo what is sent: the password request comes back as if
    // it were an answer, and a debug log of answers would hold its bytes.
    const QByteArray bytes = PasswordToBytes(QStringLiteral("SECRET"));
    int filesRead = 0;
    const auto searchFolder = [&](const QString& folder) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray content = file.readAll().toLower();
            ++filesRead;
            SCOPED_TRACE(file.fileName().toStdString());
            EXPECT_FALSE(content.contains("secret"));
            for (const QByteArray& hex : {bytes.toHex(' '), bytes.left(4).toHex(' '), bytes.toHex()})
                EXPECT_FALSE(content.contains(hex)) << hex.toStdString();
        }
    };
    QTemporaryDir logFolder;
    ASSERT_TRUE(logFolder.isValid());
    {
        DiagnosticsLog log(QStringLiteral("qtx-tool"), true, logFolder.path());
        Harness::Options options;
        options.before = [](Harness& h) { h.device().password = "SECRET0000"; };
        Harness h(options);
        ASSERT_TRUE(h.runUntil([&] { return h.wire().size() >= 2 && h.wire().last() == "D"; }, 5000));
        h.port().onWrite = [&](const QByteArray& request) {
            // Back 1 ms later, before the controller's answer, in two pieces.
            if (request.startsWith('p') || request.startsWith('P')) {
                h.clock().schedule(h.clock().nowMs() + 1, [&h, request] { h.port().inject(request.left(5)); });
                h.clock().schedule(h.clock().nowMs() + 1, [&h, request] { h.port().inject(request.mid(5)); });
            }
        };
        TForm1& f = h.form();
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_Change_User_Access_levelClick();
        f.accessView().MaskEdit_Password->setText(QStringLiteral("SECRET"));
        f.accessView().Button_Change_password_OKClick();
        h.run(3000);
        h.port().onWrite = nullptr;
        ASSERT_FALSE(h.wire().filter(QRegularExpression("^70 ")).isEmpty()) << "the password request went out";
        searchFolder(h.dir()); // whatever the program wrote beside itself
    }
    searchFolder(logFolder.path());
    EXPECT_GE(filesRead, 1) << "the log was written";
}
