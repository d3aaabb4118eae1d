// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PortChoice.h"

#include "link/ComIni.h"

PortChoice ChoosePort(const QString& portOption, const std::function<std::optional<QByteArray>()>& readComIni,
                      const std::function<QList<SerialPortEntry>()>& listPorts)
{
    if (!portOption.isEmpty())
        return {portOption, QString()};
    if (const std::optional<QByteArray> comIni = readComIni()) {
        const ComIniRead read = ParseComIni(*comIni);
        if (read.nameRead && !read.name.isEmpty())
            return {read.name, QString()};
    }
    for (const SerialPortEntry& p : listPorts()) {
        if (!p.usbId.isEmpty())
            return {p.name, QStringLiteral("no port saved in com.ini: taking the USB adapter %1 (%2)")
                                .arg(p.name, p.description.isEmpty() ? p.usbId : p.description)};
    }
    return {};
}
