#include "platform/PortOpenFailure.h"

#include <cerrno>

QString PortOpenFailureLines(const PortOpenFailure& f)
{
    if (f.reason.isEmpty())
        return QString();
    const QString lineBreak = QStringLiteral("\r\r\n");
    const QString lines = lineBreak + (f.port.isEmpty() ? f.reason : f.port + QStringLiteral(": ") + f.reason);
    if (f.systemError != EACCES && f.systemError != EPERM)
        return lines;
    // Serial devices belong to a group whose members may use them; a device
    // of root's own is not meant to be shared that way.
    const QString group = f.deviceGroup.isEmpty() ? QStringLiteral("dialout") : f.deviceGroup;
    if (group == QLatin1String("root"))
        return lines + lineBreak + QStringLiteral("Ask the administrator of this computer for access to the port.");
    const QString user = f.userName.isEmpty() ? QStringLiteral("$USER") : f.userName;
    return lines + lineBreak
           + QStringLiteral("To get access, add your user to the group %1 (sudo usermod -aG %1 %2), "
                            "then log out and log in again.")
                 .arg(group, user);
}
