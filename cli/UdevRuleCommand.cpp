// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UdevRuleCommand.h"

#include "cli/CliCommandLine.h"
#include "cli/CliOutput.h"
#include "platform/UdevRule.h"

UdevRuleAnswer UdevRuleCommand(const PortChoice& port, const QString& sysfsRoot)
{
    UdevRuleAnswer a;
    if (port.name.isEmpty()) {
        a.code = ExitCode::Port;
        a.err = ErrorText(QStringLiteral("no port chosen: give --port NAME (%1 ports lists them)").arg(kCliName));
        return a;
    }
    if (!port.note.isEmpty())
        a.err = ErrorText(port.note);
    const QString device = PortDevicePath(port.name);
    QString why;
    const std::optional<UsbAdapter> adapter = UsbAdapterOf(device, sysfsRoot, &why);
    if (!adapter) {
        a.code = ExitCode::Port;
        a.err += ErrorText(device + QStringLiteral(": ") + why);
        return a;
    }
    a.out = UdevRuleText(*adapter, device);
    return a;
}
