// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a guide or a folder with the desktop: what xdg-open's end says
// reaches the caller, and so does an opener that is not there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "harness/ScopedEnv.h"
#include "platform/DesktopOpen.h"

namespace {

// Spins the event loop, waiting up to 50 ms at a time, so that callbacks queued by the opener can
// run. It stops once pred holds or timeoutMs has passed, then returns pred checked once more, so a
// change at the very end still counts.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return pred();
}

} // namespace

TEST(DesktopOpen, TheOpenersEndTellsWhetherTheFileWasOpened)
{
    const struct {
        const char* opener; // the body of a fake xdg-open; null: none on PATH
        std::optional<QString> reason;
    } cases[] = {
        {"exit 0", std::nullopt},
        {"exit 3", QStringLiteral("No program to open it is installed.")},
        {"exit 4", QStringLiteral("The program that opens it failed (xdg-open ended with code 4).")},
        {nullptr, QStringLiteral("The desktop's opener xdg-open is not installed (package xdg-utils).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener ? c.opener : "no xdg-open");
        // Each case gets a fresh folder, so no script or "called" file from an earlier case can
        // leak into it.
        QTemporaryDir bin;
        const QString called = bin.filePath("called");
        if (c.opener) {
            QFile script(bin.filePath("xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The fake opener writes its arguments into "called" before it runs the case's body.
            // That shows both that it was started and what path it was given.
            script.write(QByteArray("#!/bin/sh\necho \"$@\" > ") + QFile::encodeName(called) + "\n" + c.opener + "\n");
            script.close();
            // Without the owner execute bit, the script could not be run from PATH.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH holds only this folder, so the fake script is the only xdg-open that can be found.
        // In the null case the folder is empty.
        ScopedEnv path("PATH", QFile::encodeName(bin.path()));
        QObject context;
        std::optional<QString> reason;
        OpenWithDesktop("/some/guide.pdf", &context, [&reason](const QString& r) { reason = r; });
        // The reason may only arrive later through the event loop, never from inside
        // OpenWithDesktop itself.
        EXPECT_FALSE(reason) << "told inside the call";
        if (c.reason) {
            ASSERT_TRUE(WaitUntil([&] { return reason.has_value(); }, 10000));
            EXPECT_EQ(*reason, *c.reason);
        } else {
            // On success, first wait until the script has run, then give the callback one more
            // second to prove that no reason ever comes.
            ASSERT_TRUE(WaitUntil([&] { return QFile::exists(called); }, 10000));
            EXPECT_FALSE(WaitUntil([&] { return reason.has_value(); }, 1000)) << reason->toStdString();
        }
        // Only a fake opener writes "called", so there is nothing to read when none is on PATH.
        if (c.opener) {
            QFile args(called);
            ASSERT_TRUE(args.open(QIODevice::ReadOnly));
            EXPECT_EQ(args.readAll(), "/some/guide.pdf\n");
        }
    }
}
