// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExitCodes.h"

#include "platform/HelpText.h"

const std::vector<ExitCodeInfo>& ExitCodeTable()
{
    static const std::vector<ExitCodeInfo> table = {
        {ExitCode::Success, QStringLiteral("success")},
        {ExitCode::Different, QStringLiteral("compare: the settings differ")},
        {ExitCode::Usage, QStringLiteral("usage error: unknown command or option, missing or bad argument")},
        {ExitCode::Port, QStringLiteral("the port cannot be opened, or failed while in use; udev-rule: no USB "
                                        "adapter behind it")},
        {ExitCode::Dongle, QStringLiteral("no answer from the CAN dongle, or a dongle not supported")},
        {ExitCode::Controller, QStringLiteral("no answer from the controller")},
        {ExitCode::AccessLevel, QStringLiteral("refused by the controller's access level")},
        {ExitCode::Identification,
         QStringLiteral("refused by identification: newer controller, file does not match, not supported")},
        {ExitCode::File, QStringLiteral("a file cannot be read or written (standard output too), a map file "
                                        "holds settings outside their range, or a CAN signal that dbc-import "
                                        "cannot find or take, or dbc-export cannot write")},
        {ExitCode::Verify, QStringLiteral("write: the settings read back differ from those written")},
        {ExitCode::Interrupted, QStringLiteral("stopped by Ctrl+C or a signal before the end")},
    };
    return table;
}

QString ExitCodeHelp()
{
    QList<HelpItem> items;
    for (const ExitCodeInfo& e : ExitCodeTable())
        items.append(
            {QString::number(ToInt(e.code)), e.meaning + (e.reserved ? QStringLiteral(" (reserved)") : QString())});
    items.append({QStringLiteral("several ports"),
                  QStringLiteral("the highest of the ports' codes, the worst by the order above (each port's "
                                 "own is on its line of standard output)")});
    return HelpSection(QStringLiteral("Exit codes"), items);
}

ExitCode Worst(ExitCode a, ExitCode b) { return ToInt(a) >= ToInt(b) ? a : b; }

QString ExitCodeMeaning(ExitCode code)
{
    for (const ExitCodeInfo& e : ExitCodeTable()) {
        if (e.code == code)
            return e.meaning;
    }
    return QString();
}
