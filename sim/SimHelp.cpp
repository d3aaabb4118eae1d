// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimHelp.h"

#include "platform/HelpText.h"

QString SimDescription()
{
    return QStringLiteral("Simulated Q-TX dongle and controller on a pseudo-terminal, for qtx-tool and qtx-cli "
                          "without hardware.\n\n")
           + HelpSection(QStringLiteral("Files"),
                         {{QStringLiteral("/dev/pts/N"),
                           QStringLiteral("The pseudo-terminal it serves, named on standard output as "
                                          "\"PORT /dev/pts/N\"; choose it as the port in qtx-tool, or give it to "
                                          "qtx-cli --port.")}})
           + QLatin1Char('\n')
           + HelpSection(QStringLiteral("Exit codes"),
                         {{QStringLiteral("0"), QStringLiteral("ended by SIGTERM or SIGINT (Ctrl+C)")},
                          {QStringLiteral("1"),
                           QStringLiteral("an unknown option, or the pseudo-terminal or a file cannot be made or "
                                          "written")},
                          {QStringLiteral("2"), QStringLiteral("a bad value for an option")},
                          {QStringLiteral("3"),
                           QStringLiteral("the recording given to --replay cannot be read, holds no rows, or has a "
                                          "line that is not a recording's or that a live-data answer cannot carry "
                                          "(its number and why are named)")}})
           + QLatin1Char('\n')
           + HelpSection(QStringLiteral("Examples"),
                         {{QStringLiteral("qtx-sim"),
                           QStringLiteral("Serve the simulated dongle and controller; prints the port.")},
                          {QStringLiteral("qtx-sim --replay QT240117_2026-03-05_14-07-09.csv"),
                           QStringLiteral("Replay a recording as the controller's live data, over and over; "
                                          "qtx-tool's dashboard says \"Replay\".")},
                          {QStringLiteral("qtx-sim --latency 20 --slow"),
                           QStringLiteral("A slower line, whose answers come in pieces with stray bytes.")},
                          {QStringLiteral("qtx-cli --port /dev/pts/3 watch"),
                           QStringLiteral("Watch its live values, on the port it printed.")}});
}
