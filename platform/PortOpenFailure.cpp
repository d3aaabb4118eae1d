// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PortOpenFailure.h"

#include "platform/Files.h"
#include "platform/UdevRule.h"

#include <QList>

#include <cerrno>

QString PortOpenFailureLines(const PortOpenFailure& f)
{
    const QString lineBreak = QStringLiteral("\r\r\n");
    const QString port = f.port.isEmpty() ? QString() : f.port + QStringLiteral(": ");
    // Qt's words for a port locked by another program ("Permission error
    // while locking the device") send the user after the wrong problem.
    if (f.inUse)
        return lineBreak + port + QStringLiteral("in use by another program") +
               (f.heldBy.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(f.heldBy));
    if (f.reason.isEmpty())
        return QString();
    const QString lines = lineBreak + port + f.reason;
    if (f.systemError != EACCES && f.systemError != EPERM)
        return lines;
    // Serial devices belong to a group whose members may use them; a device
    // of root's own is not meant to be shared that way.
    const QString group = f.deviceGroup.isEmpty() ? QStringLiteral("dialout") : f.deviceGroup;
    if (group == QLatin1String("root"))
        return lines + lineBreak + QStringLiteral("Ask the administrator of this computer for access to the port.");
    const QString user = f.userName.isEmpty() ? QStringLiteral("$USER") : f.userName;
    // Or, without joining the group, a rule for this one adapter.
    const QString rule = QStringLiteral("qtx-cli udev-rule%1 | sudo tee %2")
                             .arg(f.port.isEmpty() ? QString() : QStringLiteral(" --port ") + f.port, kUdevRulePath);
    return lines + lineBreak
           + QStringLiteral("To get access, add your user to the group %1 (sudo usermod -aG %1 %2), "
                            "then log out and log in again.")
                 .arg(group, user)
           + lineBreak + QStringLiteral("Or let the user at the desktop use this adapter: ") + rule;
}

QStringList SerialLockFolders()
{
    return {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
}

QString PortLockHolder(const QString& systemLocation, const QStringList& lockFolders)
{
    // Named as QSerialPort names it: the device path without /dev/, its
    // folders joined by '_'.
    QString name = systemLocation.startsWith(QLatin1String("/dev/")) ? systemLocation.mid(5) : systemLocation;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& folder : lockFolders) {
        // The pid on the first line (Qt's and the old uucp form alike), the
        // program on the second where Qt wrote it.
        const std::optional<QByteArray> text = ReadRegularFile(folder + QStringLiteral("/LCK..") + name, 512);
        if (!text)
            continue;
        const QList<QByteArray> lines = text->split('\n');
        bool ok = false;
        const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString program = QString::fromUtf8(lines.value(1).trimmed());
        return (program.isEmpty() ? QString() : program + QStringLiteral(", ")) + QStringLiteral("process %1").arg(pid);
    }
    return QString();
}
