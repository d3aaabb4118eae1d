// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a program's manual page from its own --help and --version, at build
// time, so that the two cannot differ.
//
//   qtx-mangen <program> <output.1> [other-page(1)...]
//
// The program runs as for a user with no settings of their own: the folders
// its help names are the defaults (~/.config ...). The page's date is
// SOURCE_DATE_EPOCH's where the build gives one.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

#include "HelpToMan.h"

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "qtx-mangen: %s\n", qPrintable(message));
    return 1;
}

bool Run(const QString& program, const QString& option, QString* out)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/user"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* keep : {"PATH", "LSAN_OPTIONS", "UBSAN_OPTIONS", "ASAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(keep))
            env.insert(QLatin1String(keep), qEnvironmentVariable(keep));
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {option});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return Fail(QStringLiteral("usage: qtx-mangen <program> <output.1> [other-page(1)...]"));
    QString help, version;
    if (!Run(args[1], QStringLiteral("--help"), &help) || !Run(args[1], QStringLiteral("--version"), &version))
        return Fail(QStringLiteral("%1 --help or --version failed").arg(args[1]));
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    const QDate date = ok ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).date() : QDate::currentDate();
    const QString page = HelpToMan(help, version.section(QLatin1Char('\n'), 0, 0), date, args.mid(3));
    if (page.isEmpty())
        return Fail(QStringLiteral("%1 --help has no usage line").arg(args[1]));
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page.toUtf8()) < 0 || !out.flush())
        return Fail(QStringLiteral("cannot write %1: %2").arg(args[2], out.errorString()));
    return 0;
}
