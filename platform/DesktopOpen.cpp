// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

QString XdgOpenFailure(int exitCode)
{
    switch (exitCode) {
    case 2:
        return QStringLiteral("It does not exist.");
    case 3:
        return QStringLiteral("No program to open it is installed.");
    default:
        return QStringLiteral("The program that opens it failed (xdg-open ended with code %1).").arg(exitCode);
    }
}

void OpenWithDesktop(const QString& path, QObject* context, const OpenFailed& failed)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt's own opening only tells whether xdg-open could be started, not
    // whether it found a program for the file: its exit code does.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        QTimer::singleShot(0, context, [failed] {
            failed(QStringLiteral("The desktop's opener xdg-open is not installed (package xdg-utils)."));
        });
        return;
    }
    // Not owned by the window: closing the window must not end a viewer that
    // xdg-open waits for.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::finished, context, [failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            failed(XdgOpenFailure(status == QProcess::NormalExit ? code : -1));
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        failed(QStringLiteral("xdg-open could not be started: ") + process->errorString());
        process->deleteLater();
    });
    process->start();
#else
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QTimer::singleShot(0, context,
                           [failed] { failed(QStringLiteral("No program to open it is set up on this computer.")); });
    }
#endif
}
