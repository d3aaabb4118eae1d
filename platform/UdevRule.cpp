// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UdevRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Files.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

// One line of a sysfs attribute; empty when missing.
QString Attribute(const QDir& dir, const char* name)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(dir.filePath(QLatin1String(name)), 4096);
    return bytes ? QString::fromUtf8(*bytes).section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
}

// The rule is installed by root and read by udev: text the device chose must
// not be able to end the match string and add keys of its own (RUN+=...),
// nor widen it with glob characters.
bool SafeInRule(const QString& value)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._:/+-]+$"));
    return safe.match(value).hasMatch();
}

// Text for a comment line: whatever it holds stays on that line.
QString ForComment(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

} // namespace

QString PortDevicePath(const QString& portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

std::optional<UsbAdapter> UsbAdapterOf(const QString& devicePath, const QString& sysfsRoot, QString* why)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISCHR(st.st_mode)) {
        *why = QStringLiteral("not a serial device");
        return std::nullopt;
    }
    // /sys/dev/char/MAJOR:MINOR leads into the device tree; the USB device is
    // the first folder above it with a vendor and a product.
    const QString link =
        QStringLiteral("%1/dev/char/%2:%3").arg(sysfsRoot).arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    const QString devices = QFileInfo(sysfsRoot + QStringLiteral("/devices")).canonicalFilePath();
    QString dir = QFileInfo(link).canonicalFilePath();
    while (!dir.isEmpty() && !devices.isEmpty() && dir.startsWith(devices + QLatin1Char('/'))) {
        const QDir d(dir);
        if (d.exists(QStringLiteral("idVendor")) && d.exists(QStringLiteral("idProduct"))) {
            UsbAdapter a{Attribute(d, "idVendor"), Attribute(d, "idProduct"), Attribute(d, "serial"),
                         Attribute(d, "manufacturer"), Attribute(d, "product")};
            static const QRegularExpression hex4(QStringLiteral("^[0-9a-fA-F]{4}$"));
            if (!hex4.match(a.vendorId).hasMatch() || !hex4.match(a.productId).hasMatch()) {
                *why = QStringLiteral("the USB device in %1 gives no vendor and product id").arg(dir);
                return std::nullopt;
            }
            return a;
        }
        dir = QFileInfo(dir).path();
    }
    *why = QStringLiteral("not a USB adapter (no USB device behind %1)").arg(link);
    return std::nullopt;
#else
    Q_UNUSED(devicePath);
    Q_UNUSED(sysfsRoot);
    *why = QStringLiteral("udev rules are for Linux");
    return std::nullopt;
#endif
}

QString UdevRuleText(const UsbAdapter& adapter, const QString& devicePath)
{
    const QString name = ForComment((adapter.manufacturer + QLatin1Char(' ') + adapter.product).trimmed());
    QString text = QStringLiteral("# The Q-TX dongle found on %1: %2%3:%4")
                       .arg(ForComment(devicePath), name.isEmpty() ? QString() : name + QStringLiteral(", USB id "),
                            adapter.vendorId.toLower(), adapter.productId.toLower());
    QString match = QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\"")
                        .arg(adapter.vendorId.toLower(), adapter.productId.toLower());
    if (adapter.serial.isEmpty()) {
        text += QStringLiteral(".\n# It has no serial number: the rule takes every adapter of this make.\n");
    } else if (!SafeInRule(adapter.serial)) {
        text += QStringLiteral(".\n# Its serial number holds characters a rule cannot match safely: the rule takes "
                               "every adapter of this make.\n");
    } else {
        text += QStringLiteral(", serial number %1.\n").arg(adapter.serial);
        match += QStringLiteral(", ATTRS{serial}==\"%1\"").arg(adapter.serial);
    }
    text += QStringLiteral("# The user at the desktop may use it (uaccess), members of dialout anywhere.\n"
                           "# Install it as %1, then plug the dongle in again.\n")
                .arg(kUdevRulePath);
    return text + match + QStringLiteral(", TAG+=\"uaccess\", GROUP=\"dialout\", MODE=\"0660\"\n");
}
